// Auto kern of DejaVuSans, A-Z against a-z (676 pairs), with the auto kern dialog's defaults
// (spacing 50, average distance, every pair kept): each round measures every pair into a
// fresh dictionary, zones kept for the run as "Fast" keeps them. FontForge's autoKern of the
// same lists with the same separation is measured in the same run; the counter x_FontForge is
// its processor time over ours: above 1, we are faster. Run it on one core (taskset).
#include <benchmark/benchmark.h>

#include <string>

#include "app/metrics/auto_kern_engine.h"
#include "app/metrics/auto_kern_run.h"
#include "bench/bench_timing.h"
#include "bench/metrics_bench_font.h"
#include "model/document/kerning.h"
#include "runtime/collections/dict.h"

namespace {

using namespace app::metrics;

int32_t KernUpperAgainstLower(ObjRef font) {
  static const std::string upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ", lower = "abcdefghijklmnopqrstuvwxyz";
  AutoKernJob job;
  AutoKernJobInit(job, font);
  AutoKernSettings settings;
  settings.mode = 6;
  settings.limit_choice = 9;
  settings.no_lower_upper = 0;
  AutoKernJobSetup(job, settings);
  const ObjRef pairs = Retain(NewKerning());
  job.pairs = pairs;
  KernGlyphLists(job, GlyphListKind::kText, upper, GlyphListKind::kText, lower);
  const int32_t count = DictGetCount(pairs);
  Release(pairs);
  return count;
}

void AutoKernUpperAgainstLower(benchmark::State& state) {
  const ObjRef font = metrics_bench::MakeKernedDejaVu();
  int32_t pairs = 0;
  for (auto _ : state) pairs = KernUpperAgainstLower(font);
  const double ours = bench::BestSeconds([&] { return KernUpperAgainstLower(font); }, 3);
  const double fontForge = bench::ScriptSeconds(QUILL_AUTO_KERN_FONTFORGE_SCRIPT, "3");
  state.counters["pairs"] = pairs;
  state.counters["ours_ms"] = ours * 1000;
  if (fontForge > 0) {
    state.counters["fontforge_ms"] = fontForge * 1000;
    state.counters["x_FontForge"] = fontForge / ours;
  }
  Release(font);
}
BENCHMARK(AutoKernUpperAgainstLower)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
