// The loop shared by the curve engine's benchmarks: an operation on a fresh engine path for
// each glyph of a font, in a failure frame, with the engine state freed after each, reported
// as glyphs per second (and glyphs that failed).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "geometry/engine/bez_path.h"
#include "runtime/core/failure.h"
#include "tests/geometry/glyph_outlines.h"

// `operation(path, glyph)` fills the empty path and works on it.
template <class Operation>
void RunOverGlyphs(benchmark::State& state, const std::vector<GlyphOutline>& glyphs,
                   Operation operation) {
  if (glyphs.empty()) {
    state.SkipWithError("cannot read the font");
    return;
  }
  int64_t done = 0;
  int64_t failed = 0;
  for (auto _ : state) {
    for (const GlyphOutline& glyph : glyphs) {
      TryWithFrame([&] { operation(BezPathNew(), glyph); }, [&](int16_t, int32_t) { ++failed; });
      BezPathFreeAll();
      ++done;
    }
  }
  state.counters["glyphs_per_second"] =
      benchmark::Counter(static_cast<double>(done), benchmark::Counter::kIsRate);
  state.counters["glyphs"] = static_cast<double>(glyphs.size());
  state.counters["failed"] = static_cast<double>(failed);
}
