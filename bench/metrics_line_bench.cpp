// The metrics window's text line of 2,000 characters over a font made from DejaVuSans with
// kerning pairs: one keystroke appends a character and the line is laid out again, as the
// window does after every key: the text read into glyphs, the line of glyphs made, every
// origin and the view's length walked with kerning, and the table's columns read.
// The benchmark's time (milliseconds) is that of one relayout. Goal: <= 16 ms.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/metrics/glyph_line_layout.h"
#include "app/metrics/line_edits.h"
#include "app/metrics/text_line_spelling.h"
#include "bench/metrics_bench_font.h"
#include "model/document/fonts.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/message_numbers.h"

namespace {

using namespace app::metrics;

void RelayoutAfterKeystroke(benchmark::State& state) {
  const ObjRef font = metrics_bench::MakeKernedDejaVu();
  const TextLineFont line_font = FontTextLine(font);
  const std::string words = "AVATAR To Wa HOHOnono /A/V ";
  std::string text;
  while (text.size() < 2000) text += words;
  text.resize(2000);
  size_t glyph_count = 0;
  for (auto _ : state) {
    text.back() = text.back() == 'a' ? 'V' : 'a';  // one key typed over the last character
    const std::vector<int32_t> glyphs = TextGlyphNumbers(text, line_font);
    const ObjRef list = Retain(static_cast<ObjRef>(SendToClass(kClassMList, kMsgNew)));
    for (const int32_t g : glyphs) MListInsLast(list, FontGetChar(font, g, nullptr, true));
    const std::vector<LineGlyph> line = LineGlyphsOfList(font, list, false);
    const PairKerning kerning = FontPairKerning(font, false);
    benchmark::DoNotOptimize(LineOrigins(line, kerning, true));
    benchmark::DoNotOptimize(LineLength(line, kerning, true, 0));
    benchmark::DoNotOptimize(LineColumns(font, list, false));
    glyph_count = glyphs.size();
    Release(list);
  }
  state.counters["glyphs"] = double(glyph_count);
  Release(font);
}
BENCHMARK(RelayoutAfterKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
