// Curve fitting throughput: every glyph of a font refitted as Clean Up does it (tolerance em/500,
// 20 degrees, 16 samples per curve, points at extrema) and simplified at the highest setting,
// as glyphs per second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "geometry/engine/bez_cleanup.h"
#include "geometry/engine/bez_path.h"
#include "runtime/core/failure.h"
#include "tests/geometry/glyph_outlines.h"

namespace {

constexpr const char* kFont = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";

template <class Operation>
void OverFont(benchmark::State& state, Operation operation) {
  const std::vector<GlyphOutline> glyphs = LoadGlyphOutlines(kFont);
  int64_t done = 0;
  for (auto _ : state) {
    for (const GlyphOutline& glyph : glyphs) {
      TryWithFrame(
          [&] {
            BezPath* path = BezPathNew();
            AppendGlyph(path, glyph, 0, 0);
            benchmark::DoNotOptimize(operation(path));
          },
          [](int16_t, int32_t) {});
      BezPathFreeAll();
      ++done;
    }
  }
  state.counters["glyphs_per_second"] =
      benchmark::Counter(static_cast<double>(done), benchmark::Counter::kIsRate);
  state.counters["glyphs"] = static_cast<double>(glyphs.size());
}

void BM_Refit(benchmark::State& state) {
  OverFont(state, [](BezPath* p) {
    return BezPathRefit(p, 1000.0 / kBezCleanUpDivisors[1], kBezCleanUpAngle, kBezCleanUpSamples,
                        true, true);
  });
}
BENCHMARK(BM_Refit)->Unit(benchmark::kMillisecond);

void BM_Simplify(benchmark::State& state) {
  OverFont(state, [](BezPath* p) { return BezPathSimplify(p, true, true, false); });
}
BENCHMARK(BM_Simplify)->Unit(benchmark::kMillisecond);

void BM_MergeSmoothRuns(benchmark::State& state) {
  OverFont(state, [](BezPath* p) {
    BezPathForAllNodes(p, 1.0, true);
    return p;
  });
}
BENCHMARK(BM_MergeSmoothRuns)->Unit(benchmark::kMillisecond);

}  // namespace
