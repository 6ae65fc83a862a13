// Reading every URW base 35 Type 1 font into library FONTs (every glyph interpreted), with
// the same work by FreeType (every glyph loaded unscaled) and by fontTools' T1Font (every
// glyph drawn through a pen) measured in the same run. The counters x_FreeType and
// x_fontTools are their times over ours: above 1, we are faster.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "bench/fontlib_bench_fonts.h"
#include "fontlib/font/font.h"
#include "fontlib/formats/t1_import.h"
#include "fontlib/formats/t1_parser.h"

namespace {

const char kFolder[] = "/usr/share/fonts/type1/urw-base35";

using bench::FontFile;

const std::vector<FontFile>& Fonts() {
  static const std::vector<FontFile> fonts = bench::LoadFontFiles(kFolder, ".t1");
  return fonts;
}

int64_t ReadAllOurs() {
  int64_t glyphs = 0;
  for (const FontFile& f : Fonts()) {
    fontlib::T1_PARSER parser(f.bytes);
    fontlib::FONT* font = nullptr;
    fontlib::Type1Reader::ImportFont(&parser, &font, nullptr);
    if (font != nullptr) glyphs += font->glyphs->count;
    delete font;
  }
  return glyphs;
}

int64_t ReadAllFreeType() {
  FT_Library library = nullptr;
  FT_Init_FreeType(&library);
  int64_t glyphs = 0;
  for (const FontFile& f : Fonts()) {
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, f.bytes.data(), static_cast<FT_Long>(f.bytes.size()), 0, &face) != 0) continue;
    for (FT_Long g = 0; g < face->num_glyphs; ++g) {
      if (FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0) ++glyphs;
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return glyphs;
}

void ReadEveryUrwType1Font(benchmark::State& state) {
  int64_t glyphs = 0;
  for (auto _ : state) glyphs = ReadAllOurs();
  state.SetItemsProcessed(state.iterations() * glyphs);
  // fontTools' script reports wall time, so all three are timed so.
  const double ours = bench::BestSeconds(ReadAllOurs, 3, bench::WallSeconds);
  const double freeType = bench::BestSeconds(ReadAllFreeType, 3, bench::WallSeconds);
  const double fontTools = bench::ScriptSeconds(QUILL_TYPE1_FONTTOOLS_SCRIPT, "1");
  state.counters["glyphs"] = static_cast<double>(glyphs);
  state.counters["x_FreeType"] = freeType / ours;
  if (fontTools > 0) state.counters["x_fontTools"] = fontTools / ours;
}
BENCHMARK(ReadEveryUrwType1Font)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
