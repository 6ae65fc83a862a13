#include "truetype/tt_program_builder.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "fontlib/font/font.h"
#include "fontlib/glyph/glyph.h"
#include "truetype/glyph_program_memo.h"
#include "truetype/tt_interpreter.h"
#include "truetype/tt_program.h"

namespace truetype {

namespace {

// The generator of the generation under way: the control program is built once, then the
// glyph programs use its control values and function numbers.
struct Generation {
  fontlib::TTH_INTERPRETER context;
  TTProgram program;
  std::vector<int32_t> bottomZones, topZones, hStems, vStems;
  uint16_t unitsPerEm = 0;

  // The job's zones and stems (output units) in place of the font's own.
  void LoadScaledHints() {
    context.unitsPerEm = unitsPerEm;
    auto zones = [](const std::vector<int32_t>& pairs,
                    fontlib::ITEMARRAY<fontlib::TTH_ZONE>* into) {
      into->Clear();
      for (size_t k = 0; k + 1 < pairs.size(); k += 2) {
        fontlib::TTH_ZONE z{pairs[k], pairs[k + 1]};
        into->Append(&z, 1);
      }
    };
    auto stems = [](const std::vector<int32_t>& widths, fontlib::ITEMARRAY<int32_t>* into) {
      into->Clear();
      for (int32_t w : widths) into->Append(&w, 1);
    };
    zones(bottomZones, &context.bottomZonesFU);
    zones(topZones, &context.topZonesFU);
    stems(hStems, &context.hStemsFU);
    stems(vStems, &context.vStemsFU);
  }
};

std::unique_ptr<Generation>& Current() {
  static std::unique_ptr<Generation> generation;
  return generation;
}

std::vector<TTStemSizeRecord> StemSizes(const fontlib::ITEMARRAY<fontlib::TT_STEM>& stems) {
  std::vector<TTStemSizeRecord> out;
  for (int32_t i = 0; i < stems.count; ++i) {
    TTStemSizeRecord r{{0, 0, 0, 0, 0, 0}};
    for (int k = 0; k < 5; ++k) r.t[k + 1] = std::clamp<int32_t>(stems.data[i].ppm[k], 0, 255);
    out.push_back(r);
  }
  return out;
}

void BuildControlProgram(const ControlProgramJob& job, ControlProgramResult* result) {
  auto g = std::make_unique<Generation>();
  g->bottomZones = job.bottomZones, g->topZones = job.topZones;
  g->hStems = job.horizontalStems, g->vStems = job.verticalStems;
  g->unitsPerEm = job.unitsPerEm;
  g->LoadScaledHints();
  TTProgram& p = g->program;
  if (job.font != nullptr) {
    const fontlib::TT_INFO& tt = job.font->ttInfo;
    p.hStemSizes = StemSizes(tt.hStems);
    p.vStemSizes = StemSizes(tt.vStems);
    for (int32_t i = 0; i < tt.triples.count; ++i)
      p.zoneDeltas.push_back(
          {tt.triples.data[i].a, tt.triples.data[i].b, tt.triples.data[i].value});
  }
  TTProgramSettings s;
  s.retain = job.useOwnPrograms;
  s.prep = job.prep, s.fpgm = job.fpgm, s.cvt = job.cvt;
  s.firstFunction = std::clamp(job.ownMaxFunctionDefs, 0, 65535 - kFunctionCount);
  s.cutIn = job.settings[0];
  s.zoneSnap = job.settings[1];
  s.hintingLimit = job.settings[2];
  s.dropoutThreshold = static_cast<uint32_t>(job.settings[3]);
  p.Initialize(s);
  p.SetContext(&g->context);
  p.BuildControlProgram();
  if (p.controlProgram->Failed() || p.fontProgram->Failed())
    throw std::runtime_error("the TrueType font or control program is longer than 65,535 bytes");
  result->prep = p.controlProgram->CopyOut();
  result->fpgm = p.fontProgram->CopyOut();
  result->cvt = p.cvt->values;
  result->maxZones = p.zones;
  result->maxStorage = p.storage;
  result->maxStackElements = p.stackElements;
  result->maxFunctionDefs = p.functionDefs;
  Current() = std::move(g);
  BeginGlyphProgramRound(job);
}

// The hinted advance at each size, in whole pixels, by running the program.
std::vector<uint8_t> HintedWidths(fontlib::TTH_INTERPRETER& it, const GlyphProgramJob& job) {
  std::vector<uint8_t> widths = job.linearWidths;
  if (!it.MovesPhantomPoint()) return widths;
  for (size_t k = 0; k < job.sizes.size() && k < widths.size(); ++k) {
    // The glyph, the font and the program stay as they are from size to size: the outline
    // and the hints are loaded by the first run only.
    const int32_t size = std::clamp<int32_t>(job.sizes[k], 1, 255);
    if (k == 0) {
      it.Run(size, 0);
    } else {
      it.RunLoaded(size);
    }
    const int32_t n = it.PointCount();
    if (n < 2) continue;
    const int32_t advance = it.Current(n - 1).x - it.Current(n - 2).x;
    widths[k] = static_cast<uint8_t>(std::clamp((advance + 32) / 64, 0, 255));
  }
  return widths;
}

// The program of the glyph the interpreter has loaded, from its own commands or autohinted,
// with its hinted widths; the counters say what the build added to the generation's.
GlyphProgramCounters BuildLoadedProgram(Generation& g, const GlyphProgramJob& job, GlyphProgramResult* result) {
  fontlib::TTH_INTERPRETER& it = g.context;
  const int32_t droppedBefore = g.program.DroppedCommands();
  if (job.autohint) {
    it.AutoHintContour(job.glyph, job.autohintMask);
    it.NormalizeDeltas();
    it.SortProgram();
  } else {
    it.LoadProgram(job.glyph);
  }
  GlyphProgramCounters counters;
  if (g.program.BuildGlyphProgram() != 0 || !g.program.glyphProgram) {
    it.ClearProgram();
    counters.dropped = g.program.DroppedCommands() - droppedBefore;
    return counters;
  }
  result->instructions = g.program.glyphProgram->CopyOut();
  result->verticalCommands = it.HasVerticalCommand() != 0;
  result->widths = HintedWidths(it, job);
  it.ClearProgram();
  counters.length = g.program.glyphProgram->Length();
  counters.dropped = g.program.DroppedCommands() - droppedBefore;
  return counters;
}

void BuildGlyphProgram(const GlyphProgramJob& job, GlyphProgramResult* result) {
  std::unique_ptr<Generation>& g = Current();
  if (!g || job.glyph == nullptr) return;
  fontlib::TTH_INTERPRETER& it = g->context;
  // The glyph is loaded with its own font: its phantom points drop by a measure of the font's
  // em, and its components are the font's glyphs.
  it.font = const_cast<fontlib::FONT*>(job.font);
  it.LoadGlyph(job.glyph);
  g->LoadScaledHints();
  if (!GlyphProgramRememberable(job, it)) {
    BuildLoadedProgram(*g, job, result);
    return;
  }
  GlyphProgramCounters counters;
  const auto build = [&](GlyphProgramResult* r) { return BuildLoadedProgram(*g, job, r); };
  if (BuildAutohintedProgramRemembered(job, it, build, result, &counters))
    g->program.CountRemembered(counters.length, counters.dropped);
}

bool HintedExtremes(const fontlib::FONT& font, const fontlib::GLYPH& glyph, uint16_t, int32_t size,
                    int32_t* bottom, int32_t* top) {
  fontlib::TTH_INTERPRETER it;
  it.LoadFontHints(const_cast<fontlib::FONT*>(&font));
  it.LoadGlyph(const_cast<fontlib::GLYPH*>(&glyph));
  it.LoadProgram(&glyph);
  it.Run(std::clamp(size, 1, 255), 1);
  if (it.PointCount() <= 2) return false;
  int32_t lo = it.Current(0).y, hi = lo;
  for (int32_t i = 1; i < it.PointCount() - 2; ++i)
    lo = std::min(lo, it.Current(i).y), hi = std::max(hi, it.Current(i).y);
  *bottom = lo;
  *top = hi;
  return true;
}

}  // namespace

ProgramBuilderService BuiltInProgramBuilder() {
  ProgramBuilderService s;
  s.buildControlProgram = BuildControlProgram;
  s.buildGlyphProgram = BuildGlyphProgram;
  s.hintedExtremes = HintedExtremes;
  return s;
}

}  // namespace truetype
