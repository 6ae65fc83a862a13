// Cubic-to-quadratic conversion of every glyph of a real CFF font (the conversion TrueType
// output runs): curves converted per second and the number of points it produces.
#include <benchmark/benchmark.h>

#include "fontlib/outline/simple_iterator.h"
#include "fontlib/outline/to_splines.h"
#include "tests/fontlib/outline/freetype_glyphs.h"

namespace {

using fontlib::CONTOUR;

void BM_CubicToQuadraticWholeFont(benchmark::State& state) {
  auto glyphs = fontlib::test::LoadGlyphOutlines(fontlib::test::kCubicCorpusFont);
  if (glyphs.empty()) {
    state.SkipWithError("cannot read the CFF font");
    return;
  }
  int64_t cubics = 0;
  for (const auto& g : glyphs) {
    for (int i = 0; i < g->nodeCount; ++i) cubics += g->GetNode(i)->GetType() == fontlib::kNodeCubic;
  }
  int64_t points = 0;
  for (auto _ : state) {
    points = 0;
    for (auto& g : glyphs) {
      CONTOUR quadratic(1);
      fontlib::SIMPLE_ITERATOR rebuild(&quadratic);
      fontlib::TO_SPLINES_ITERATOR convert(&rebuild, g.get());
      g->Iterate(&convert, 0, 0, 0);
      points += quadratic.nodeCount;
      benchmark::DoNotOptimize(quadratic.nodes);
    }
  }
  state.SetItemsProcessed(state.iterations() * cubics);
  state.counters["glyphs"] = static_cast<double>(glyphs.size());
  state.counters["cubics"] = static_cast<double>(cubics);
  state.counters["quadratic_points"] = static_cast<double>(points);
  state.counters["curves_per_second"] =
      benchmark::Counter(static_cast<double>(cubics), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CubicToQuadraticWholeFont)->Unit(benchmark::kMillisecond);

}  // namespace
