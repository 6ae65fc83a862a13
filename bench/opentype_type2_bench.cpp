// Glyphs per second for interpreting every charstring of a large CFF font (TeX Gyre Pagella
// Italic, about 1,500 glyphs). bench/opentype_type2_fonttools.py measures fontTools' Type 2
// decompiler on the same font for comparison.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "opentype/cff_table.h"
#include "opentype/open_type_font.h"
#include "opentype/path_builder.h"
#include "opentype/table_factory.h"
#include "runtime/io/memory_streams.h"

namespace {

// Measures charstring interpretation alone: the font file is read into memory and parsed once,
// then each timed round has one PathBuilder build every glyph in index order. A font that does not
// parse, or lacks a single-font CFF table, ends the benchmark with an error before the loop.
const char* kFont = "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyrepagella-italic.otf";

void InterpretEveryGlyph(benchmark::State& state) {
  std::ifstream in(kFont, std::ios::binary);
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  HeapStream heap;
  otf::IOMStream stream(heap);
  stream.Write(bytes.data(), bytes.size());
  otf::OpenTypeFont font;
  if (!font.Read(stream)) {
    state.SkipWithError("the font does not read");
    return;
  }
  // The tag's trailing space is significant, as table tags are four characters long. The lookup
  // goes through the factory's shared instance, and only after the font has been read.
  auto* cff = otf::TableFactory::Instance().Get<otf::CFFTable>(otf::MakeTag("CFF "));
  if (cff == nullptr || cff->GetFontCount() != 1) {
    state.SkipWithError("no CFF font");
    return;
  }
  const otf::CFFFont& cffFont = *cff->GetFont(0);
  const std::uint32_t glyphs = cffFont.GetCharStrings().GetCount();
  otf::PathBuilder builder(*cff, cffFont);
  for (auto _ : state) {
    for (std::uint32_t g = 0; g < glyphs; ++g) {
      // Hints and width start afresh for each glyph, so nothing carries over in them.
      otf::GlyphHints hints;
      std::int32_t width = 0;
      benchmark::DoNotOptimize(builder.BuildGlyph(g, &hints, &width));
    }
  }
  // Widened to 64 bits before multiplying, so long runs do not overflow the glyph total behind the
  // items per second.
  state.SetItemsProcessed(std::int64_t(state.iterations()) * glyphs);
}
BENCHMARK(InterpretEveryGlyph)->Unit(benchmark::kMillisecond);

}  // namespace
