// The freehand tool's release: 2,000 samples of a hand-drawn stroke (a wavering spiral, one
// sample about a unit apart, in eighths of a unit) fitted with the tight parameters, the bulk
// of the work between mouse-up and the command. The goal is under 16 ms (one frame).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "app/tools/freehand_stroke.h"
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
  for (auto _ : state) {
    bool widths = false;
    const ObjRef path = app::tools::FitStrokeSamples(params, samples, &widths);
    curves = PathCountTriples(path) - 1;
    ObjectFree(path);
  }
  state.counters["curves"] = static_cast<double>(curves);
  state.counters["samples"] = kSamples;
}
BENCHMARK(FitTwoThousandSamples)->Unit(benchmark::kMillisecond);

}  // namespace
