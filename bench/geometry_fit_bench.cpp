// Curve fitting throughput: every glyph of a font refitted as Clean Up does it (tolerance em/500,
// 20 degrees, 16 samples per curve, points at extrema) and simplified at the highest setting,
// as glyphs per second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/geometry_bench_glyphs.h"
#include "geometry/engine/bez_cleanup.h"
#include "geometry/engine/bez_path.h"
#include "tests/geometry/glyph_outlines.h"

namespace {

constexpr const char* kFont = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";

template <class Operation>
void OverFont(benchmark::State& state, Operation operation) {
  RunOverGlyphs(state, LoadGlyphOutlines(kFont), [&](BezPath* path, const GlyphOutline& glyph) {
    AppendGlyph(path, glyph, 0, 0);
    benchmark::DoNotOptimize(operation(path));
  });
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
