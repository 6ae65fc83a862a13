// Conversion of every TrueType contour of a real font from quadratic runs to cubics (what
// opening a TrueType font runs for every glyph): contours per second and the cubic nodes made.
#include <benchmark/benchmark.h>

#include "fontlib/outline/simple_iterator.h"
#include "fontlib/outline/to_curves.h"
#include "tests/fontlib/outline/freetype_glyphs.h"

namespace {

constexpr const char* kTrueTypeFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

void BM_QuadraticRunsToCubicsWholeFont(benchmark::State& state) {
  const auto glyphs = fontlib::test::LoadQuadraticContours(kTrueTypeFont);
  if (glyphs.empty()) {
    state.SkipWithError("cannot read the TrueType font");
    return;
  }
  int64_t contours = 0;
  for (const auto& g : glyphs) contours += static_cast<int64_t>(g.size());
  int64_t nodes = 0;
  for (auto _ : state) {
    nodes = 0;
    for (const auto& g : glyphs) {
      fontlib::CONTOUR cubic(1);
      fontlib::SIMPLE_ITERATOR rebuild(&cubic);
      rebuild.Begin();
      for (const auto& points : g) {
        fontlib::QUAD_RUN_FITTER fitter(&rebuild);
        fitter.Start(points[0].first, 0);
        for (size_t i = 1; i < points.size(); ++i) fitter.AddPoint(points[i].first, points[i].second);
        fitter.Finish();
      }
      rebuild.End();
      nodes += cubic.nodeCount;
      benchmark::DoNotOptimize(cubic.nodes);
    }
  }
  state.SetItemsProcessed(state.iterations() * contours);
  state.counters["contours"] = static_cast<double>(contours);
  state.counters["cubic_nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_QuadraticRunsToCubicsWholeFont)->Unit(benchmark::kMillisecond);

}  // namespace
