// Reading every TeX Gyre OpenType font into library FONTs (the container, the CFF reader with
// every charstring interpreted, names, metrics and 'kern'), with the same fonts read by
// fontTools (TTFont, every glyph drawn through a pen) and by FontForge's open() in the same
// run. The counters x_fontTools and x_FontForge are their times over ours: above 1, we are
// faster. Run it on one core (taskset) so that the three are measured alike.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "bench/fontlib_bench_fonts.h"
#include "fontlib/font/font.h"
#include "fontlib/font/name_table.h"
#include "fontlib/formats/otf_reader.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/layout/layout_data.h"

namespace {

const char kFolder[] = "/usr/share/texmf/fonts/opentype/public/tex-gyre";

using bench::FontFile;

const std::vector<FontFile>& Fonts() {
  static const std::vector<FontFile> fonts = bench::LoadFontFiles(kFolder, ".otf");
  return fonts;
}

int64_t ReadAllOurs() {
  int64_t glyphs = 0;
  for (const FontFile& f : Fonts()) {
    fontlib::FONT font(1);
    fontlib::OTF_READER reader;
    if (reader.ReadFont(f.bytes, &font, nullptr, 0) == 0) glyphs += font.glyphs->count;
  }
  return glyphs;
}

// The other program's best round in processor seconds; 0 when it could not run.
double OtherSeconds(const char* kind, int rounds) {
  return bench::ScriptSeconds(QUILL_OTF_COMPARE_SCRIPT, std::string(kind) + " " + std::to_string(rounds));
}

void ReadEveryTexGyreOpenTypeFont(benchmark::State& state) {
  int64_t glyphs = 0;
  for (auto _ : state) glyphs = ReadAllOurs();
  state.SetItemsProcessed(state.iterations() * glyphs);
  const double ours = bench::BestSeconds(ReadAllOurs, 3);
  const double fontTools = OtherSeconds("fonttools", 1);
  const double fontForge = OtherSeconds("fontforge", 3);
  state.counters["fonts"] = static_cast<double>(Fonts().size());
  state.counters["glyphs"] = static_cast<double>(glyphs);
  state.counters["ours_ms"] = ours * 1000;
  if (fontTools > 0) state.counters["x_fontTools"] = fontTools / ours;
  if (fontForge > 0) state.counters["x_FontForge"] = fontForge / ours;
}
BENCHMARK(ReadEveryTexGyreOpenTypeFont)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every TeX Gyre font read as the editor opens it, freed with what it holds: argument 0
// without the layout model, 1 with it (GSUB and GPOS read into the model, kerning pairs
// into the glyphs, layout names and classes, the model kept by the font). The difference
// is the cost of the layout.
void ReadTexGyreForTheEditor(benchmark::State& state) {
  fontlib::InitLibrary(nullptr);
  const bool withLayout = state.range(0) != 0;
  int64_t pairs = 0;
  for (auto _ : state) {
    pairs = 0;
    for (const FontFile& f : Fonts()) {
      auto font = std::make_unique<fontlib::FONT>(1);
      auto layout = withLayout ? std::make_unique<fontlib::layout::OT_DATA>() : nullptr;
      fontlib::OTF_READER reader(layout.get());
      if (reader.ReadFont(f.bytes, font.get(), nullptr, fontlib::kLibraryImportFlags) != 0) continue;
      for (int32_t g = 0; g < font->GlyphCount(); ++g) {
        if (const fontlib::GLYPH* glyph = font->GetGlyph(g)) pairs += glyph->firstPairs.count;
      }
      if (layout && (!layout->features.empty() || !layout->featureBlocks.empty())) font->layout = layout.release();
    }
  }
  state.counters["kerning_pairs"] = static_cast<double>(pairs);
}
BENCHMARK(ReadTexGyreForTheEditor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
