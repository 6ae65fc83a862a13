// The metrics window's glyph line redrawn at 1466 x 790 pixels: a 300-glyph line of DejaVuSans
// with kerning pairs, its outlines read once as the window keeps them, then for each frame the
// origins walked with kerning, the view cleared and every glyph in view drawn with the
// selected glyph's metric lines. Two magnifications: glyphs 160 pixels high (the part of the
// line in view drawn) and the whole line fitted into the width (all 300 drawn).
// The benchmark's time is that of one frame; "fps" is frames per second. Goal: >= 60 fps.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/metrics/glyph_line_drawing.h"
#include "app/metrics/glyph_line_layout.h"
#include "app/metrics/text_line_spelling.h"
#include "bench/metrics_bench_font.h"
#include "model/document/fonts.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/message_numbers.h"
#include "tests/support/dib_surface.h"
#include "winapi/headless.h"

namespace {

using namespace app::metrics;

constexpr int kWidth = 1466, kHeight = 790;

void Redraw(benchmark::State& state) {
  winapi::headless::UseHeadless();
  const ObjRef font = metrics_bench::MakeKernedDejaVu();
  std::string text;
  while (text.size() < 300) text += "AVATAR To Wa HOHOnono ";
  text.resize(300);
  const std::vector<int32_t> glyphs = TextGlyphNumbers(text, FontTextLine(font));
  const ObjRef list = Retain(static_cast<ObjRef>(SendToClass(kClassMList, kMsgNew)));
  for (const int32_t g : glyphs) MListInsLast(list, FontGetChar(font, g, nullptr, true));
  const LinePicture picture = PictureOfList(font, list);
  const PairKerning kerning = FontPairKerning(font, false);
  const double em = (picture.ascent + picture.descent) / 65536.0;
  const bool fitted = state.range(0) != 0;
  LineView view;
  view.width = kWidth;
  view.height = kHeight;
  view.selected = 1;
  view.scale = fitted ? kWidth / (LineLength(picture.line, kerning, true, 0) / 65536.0) : 160.0 / em;
  view.baseline = kHeight / 2.0;

  quill::testing::DibSurface surface(kWidth, kHeight);
  HDC dc = surface.dc();
  const RECT all{0, 0, kWidth, kHeight};
  int drawn = 0;
  for (auto _ : state) {
    const std::vector<Fixed> origins = LineOrigins(picture.line, kerning, true);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    drawn = DrawGlyphLine(dc, picture, origins, view);
    GdiFlush();
  }
  state.counters["glyphs_drawn"] = drawn;
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  Release(list);
  Release(font);
}
BENCHMARK(Redraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
