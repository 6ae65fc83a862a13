#include "truetype/glyph_program_memo.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "bytes/input_memo.h"
#include "fontlib/font/font.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/library_options.h"

namespace truetype {
namespace {

// A list of the font library's records, with its length.
template <class T>
void AddItems(MemoKeyWriter& key, const fontlib::ITEMARRAY<T>& list) {
  key.AddItems(list.data, int64_t{list.count} * list.itemsPerEntry);
}

// The font's TrueType hints as the builder reads them: its units, stems (width and pixel
// sizes), zones and delta triples.
void AddFontHints(MemoKeyWriter& key, const fontlib::FONT* font) {
  key.Add(font != nullptr);
  if (font == nullptr) return;
  const fontlib::TT_INFO& tt = font->ttInfo;
  key.Add(font->info.unitsPerEm);
  for (const fontlib::ITEMARRAY<fontlib::TT_STEM>* stems : {&tt.hStems, &tt.vStems}) {
    key.Add(stems->count);
    for (int32_t i = 0; i < stems->count; ++i) {
      const fontlib::TT_STEM& s = stems->data[i];
      key.Add(s.width, s.kept, s.ppm[0], s.ppm[1], s.ppm[2], s.ppm[3], s.ppm[4]);
    }
  }
  for (const fontlib::ITEMARRAY<fontlib::TT_ZONE>* zones : {&tt.topZones, &tt.bottomZones}) {
    key.Add(zones->count);
    for (int32_t i = 0; i < zones->count; ++i) key.Add(zones->data[i].position, zones->data[i].width);
  }
  key.Add(tt.triples.count);
  for (int32_t i = 0; i < tt.triples.count; ++i)
    key.Add(tt.triples.data[i].a, tt.triples.data[i].b, tt.triples.data[i].value);
}

std::string GenerationKey(const ControlProgramJob& job) {
  std::string bytes;
  MemoKeyWriter key(bytes);
  key.Add(job.unitsPerEm);
  for (const std::vector<int32_t>* list : {&job.bottomZones, &job.topZones, &job.horizontalStems, &job.verticalStems})
    key.AddItems(*list);
  for (const std::vector<uint8_t>* program : {&job.prep, &job.fpgm, &job.cvt}) key.AddItems(*program);
  key.Add(job.useOwnPrograms, job.ownMaxFunctionDefs, job.settings[0], job.settings[1], job.settings[2],
          job.settings[3], job.lowestRecommendedSize);
  AddFontHints(key, job.font);
  return bytes;
}

// What the interpreter carries from one glyph's build to the next: its size and units, the
// origin, and the zones and stems in font units and at the size.
struct InterpreterCarry {
  int32_t ppem = 0, unitsPerEm = 0;
  int16_t originX = 0, originY = 0;
  fontlib::ITEMARRAY<fontlib::TTH_ZONE> topZones, bottomZones, topZonesFU, bottomZonesFU;
  fontlib::ITEMARRAY<int32_t> hStemsPx, vStemsPx, hStemsFU, vStemsFU;

  explicit InterpreterCarry(const fontlib::TTH_INTERPRETER& it)
      : ppem(it.ppem), unitsPerEm(it.unitsPerEm), originX(it.originX), originY(it.originY),
        topZones(it.topZones), bottomZones(it.bottomZones), topZonesFU(it.topZonesFU),
        bottomZonesFU(it.bottomZonesFU), hStemsPx(it.hStemsPx), vStemsPx(it.vStemsPx),
        hStemsFU(it.hStemsFU), vStemsFU(it.vStemsFU) {}

  void RestoreInto(fontlib::TTH_INTERPRETER& it) const {
    it.ppem = ppem, it.unitsPerEm = unitsPerEm;
    it.originX = originX, it.originY = originY;
    it.topZones = topZones, it.bottomZones = bottomZones;
    it.topZonesFU = topZonesFU, it.bottomZonesFU = bottomZonesFU;
    it.hStemsPx = hStemsPx, it.vStemsPx = vStemsPx, it.hStemsFU = hStemsFU, it.vStemsFU = vStemsFU;
  }
};

// What the interpreter carries from the glyph before.
void AddCarry(MemoKeyWriter& key, const fontlib::TTH_INTERPRETER& it) {
  key.Add(it.ppem, it.unitsPerEm, it.originX, it.originY);
  for (const auto* zones : {&it.topZones, &it.bottomZones, &it.topZonesFU, &it.bottomZonesFU})
    AddItems(key, *zones);
  for (const auto* widths : {&it.hStemsPx, &it.vStemsPx, &it.hStemsFU, &it.vStemsFU})
    AddItems(key, *widths);
}

// The interpreter loaded for the glyph: the points it loaded (the outline's and the phantom
// points, which drop by a measure of the glyph's font) and what it carries from the glyph
// before.
void AddInterpreter(MemoKeyWriter& key, const fontlib::TTH_INTERPRETER& it) {
  AddItems(key, it.unhintedPoints);
  AddCarry(key, it);
}

// The glyph as the autohinter and the interpreter read it: its nodes (every master's points
// and flags, as the outline block holds them), flags, advances, stems and links.
void AddGlyph(MemoKeyWriter& key, const fontlib::GLYPH& g) {
  key.Add(g.masters, g.nodeCount, g.flags);
  key.AddItems(g.nodes, g.nodes != nullptr ? int64_t{g.usedBytes} : -1);
  for (int32_t m = 0; g.advances != nullptr && m < g.masters; ++m) key.Add(g.advances[m].x, g.advances[m].y);
  key.Add(g.advances != nullptr, g.hints != nullptr);
  if (g.hints == nullptr) return;
  for (int32_t direction : {fontlib::kHorizontal, fontlib::kVertical}) {
    const fontlib::HINTS_STEMS* stems = g.hints->Stems(direction);
    key.Add(stems != nullptr);
    if (stems != nullptr) AddItems<fontlib::STEM>(key, *stems);
    const fontlib::HintLinks* links = g.hints->Links(direction);
    key.Add(links != nullptr);
    if (links != nullptr) AddItems(key, *links);
  }
}

// The key of the job's input, in a scratch string kept from key to key (its room grows to the
// largest glyph once).
const std::string& GlyphKey(const GlyphProgramJob& job, const fontlib::TTH_INTERPRETER& it) {
  static std::string bytes;
  MemoKeyWriter key(bytes);
  const fontlib::LIBRARY_OPTIONS* options = fontlib::LibraryOptions();
  key.Add(options == nullptr ? -1 : options->protectMarkedPaths);
  key.Add(job.autohint, job.autohintMask, job.unitsPerEm);
  key.AddItems(job.sizes);
  key.AddItems(job.linearWidths);
  AddFontHints(key, job.font);
  AddInterpreter(key, it);
  AddGlyph(key, *job.glyph);
  return bytes;
}

struct Built {
  GlyphProgramResult result;
  GlyphProgramCounters counters;
  std::shared_ptr<const InterpreterCarry> after;
};

struct Memo {
  std::string generation;
  RoundMemo<Built> builds;
  // The interpreter states builds left behind, one copy of each (the glyphs of a font leave a
  // few), by their bytes.
  std::unordered_map<std::string, std::shared_ptr<const InterpreterCarry>> carries;

  std::shared_ptr<const InterpreterCarry> CarryOf(const fontlib::TTH_INTERPRETER& it) {
    std::string bytes;
    MemoKeyWriter key(bytes);
    AddCarry(key, it);
    std::shared_ptr<const InterpreterCarry>& kept = carries[std::move(bytes)];
    if (kept == nullptr) kept = std::make_shared<const InterpreterCarry>(it);
    return kept;
  }
};

Memo& TheMemo() {
  static Memo memo;
  return memo;
}

}  // namespace

void BeginGlyphProgramRound(const ControlProgramJob& job) {
  Memo& memo = TheMemo();
  std::string generation = GenerationKey(job);
  if (generation != memo.generation) {
    memo.builds.Forget();
    memo.carries.clear();
    memo.generation = std::move(generation);
  }
  memo.builds.BeginRound();
}

bool GlyphProgramRememberable(const GlyphProgramJob& job, const fontlib::TTH_INTERPRETER& it) {
  return job.autohint && job.glyph != nullptr && !job.glyph->HasParts(fontlib::kPartComponents) &&
         it.CommandCount() == 0;
}

bool BuildAutohintedProgramRemembered(const GlyphProgramJob& job, fontlib::TTH_INTERPRETER& it,
                                      const std::function<GlyphProgramCounters(GlyphProgramResult*)>& build,
                                      GlyphProgramResult* result, GlyphProgramCounters* counters) {
  Memo& memo = TheMemo();
  const std::string& key = GlyphKey(job, it);
  if (const Built* kept = memo.builds.Find(key)) {
    *result = kept->result;
    *counters = kept->counters;
    kept->after->RestoreInto(it);
    return true;
  }
  *counters = build(result);
  memo.builds.Put(key, Built{*result, *counters, memo.CarryOf(it)});
  return false;
}

void ForgetGlyphPrograms() {
  Memo& memo = TheMemo();
  memo.generation.clear();
  memo.builds.Forget();
  memo.carries.clear();
}

}  // namespace truetype
