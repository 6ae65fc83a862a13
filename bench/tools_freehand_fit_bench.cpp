// The freehand tool's release: 2,000 samples of a hand-drawn stroke (a wavering spiral, one
// sample about a unit apart, in eighths of a unit) fitted with the tight parameters, the bulk
// of the work between mouse-up and the command. The goal is under 16 ms (one frame), and ten
// times faster than python3-beziers' fit of the same points to the same one-unit tolerance.
#include <benchmark/benchmark.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/tools/freehand_stroke.h"
#include "bench/bench_timing.h"
#include "bench/path_hash.h"
#include "model/paths/path_messages.h"
#include "model/paths/paths.h"

namespace {

constexpr int kSamples = 2000;

std::vector<app::tools::StrokeSample> SpiralStroke() {
  std::vector<app::tools::StrokeSample> samples;
  for (int i = 0; i < kSamples; ++i) {
    const double t = double(i) / kSamples, a = 8 * M_PI * t, r = 80 + 240 * t + 6 * std::sin(37 * a);
    samples.push_back({static_cast<int16_t>(8 * (500 + r * std::cos(a))), static_cast<int16_t>(8 * (500 + r * std::sin(a))),
                       app::tools::kStrokeSampleKind, 0, 0});
  }
  return samples;
}

void FitTwoThousandSamples(benchmark::State& state) {
  RegisterPathClasses();
  const std::vector<app::tools::StrokeSample> samples = SpiralStroke();
  const app::tools::StrokeFitParams params = app::tools::StrokeFitParamsFor(true, false, 0);
  int64_t curves = 0;
  uint64_t hash = 0;
  for (auto _ : state) {
    bool widths = false;
    const ObjRef path = app::tools::FitStrokeSamples(params, samples, &widths);
    curves = PathCountTriples(path) - 1;
    hash = bench::HashTriples(bench::kPathHashStart, path);
    ObjectFree(path);
  }
  std::fprintf(stderr, "hash of the fitted triples: %016" PRIx64 "\n", hash);
  state.counters["curves"] = static_cast<double>(curves);
  state.counters["samples"] = kSamples;

  // The peer fits the same points, in font units, to the tight fit's tolerance of one unit.
  const std::string file = (std::filesystem::temp_directory_path() / "quill-freehand-bench-points.txt").string();
  {
    std::ofstream out(file);
    for (const app::tools::StrokeSample& s : samples) out << s.x / 8.0 << ' ' << s.y / 8.0 << '\n';
  }
  const double ours = bench::BestSeconds(
      [&] {
        bool widths = false;
        ObjectFree(app::tools::FitStrokeSamples(params, samples, &widths));
      },
      5);
  const double peer = bench::ScriptSeconds(QUILL_BEZIERS_FIT_SCRIPT, "--seconds 3 " + file + " 1");
  std::filesystem::remove(file);
  state.counters["ours_ms"] = ours * 1000;
  if (peer > 0) {
    state.counters["beziers_ms"] = peer * 1000;
    state.counters["x_beziers"] = peer / ours;
  }
}
BENCHMARK(FitTwoThousandSamples)->Unit(benchmark::kMillisecond);

}  // namespace
