// Overlap removal throughput: every glyph of a font, each alone and each united with a copy of
// itself shifted by (37, 23), reported as glyphs per second. bench/geometry_fontforge_overlap.py
// measures FontForge's removeOverlap() on the same glyphs.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "geometry/engine/bez_path.h"
#include "geometry/engine/overlap.h"
#include "runtime/core/failure.h"
#include "tests/geometry/glyph_outlines.h"

namespace {

void RemoveOverlapOfFont(benchmark::State& state, const std::string& font_path, bool with_copy) {
  const std::vector<GlyphOutline> glyphs = LoadGlyphOutlines(font_path);
  if (glyphs.empty()) {
    state.SkipWithError(("cannot read " + font_path).c_str());
    return;
  }
  int64_t done = 0;
  int64_t failed = 0;
  for (auto _ : state) {
    for (const GlyphOutline& glyph : glyphs) {
      TryWithFrame(
          [&] {
            BezPath* path = BezPathNew();
            AppendGlyph(path, glyph, 0, 0);
            if (with_copy) AppendGlyph(path, glyph, 37, 23);
            BezPath* result = BezPathRemoveOverlap(path, 0);
            benchmark::DoNotOptimize(result);
            BezPathFreeAll();
          },
          [&](int16_t, int32_t) {
            ++failed;
            BezPathFreeAll();
          });
      ++done;
    }
  }
  state.counters["glyphs_per_second"] =
      benchmark::Counter(static_cast<double>(done), benchmark::Counter::kIsRate);
  state.counters["glyphs"] = static_cast<double>(glyphs.size());
  state.counters["failed"] = static_cast<double>(failed);
}

constexpr const char* kNimbusSans = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";
constexpr const char* kPagella =
    "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyrepagella-regular.otf";
constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

void BM_RemoveOverlapNimbusSans(benchmark::State& state) {
  RemoveOverlapOfFont(state, kNimbusSans, true);
}
BENCHMARK(BM_RemoveOverlapNimbusSans)->Unit(benchmark::kMillisecond);

void BM_RemoveOverlapTexGyrePagella(benchmark::State& state) {
  RemoveOverlapOfFont(state, kPagella, true);
}
BENCHMARK(BM_RemoveOverlapTexGyrePagella)->Unit(benchmark::kMillisecond);

void BM_RemoveOverlapDejaVuSans(benchmark::State& state) {
  RemoveOverlapOfFont(state, kDejaVuSans, true);
}
BENCHMARK(BM_RemoveOverlapDejaVuSans)->Unit(benchmark::kMillisecond);

void BM_RemoveOverlapAloneNimbusSans(benchmark::State& state) {
  RemoveOverlapOfFont(state, kNimbusSans, false);
}
BENCHMARK(BM_RemoveOverlapAloneNimbusSans)->Unit(benchmark::kMillisecond);

void BM_RemoveOverlapAloneDejaVuSans(benchmark::State& state) {
  RemoveOverlapOfFont(state, kDejaVuSans, false);
}
BENCHMARK(BM_RemoveOverlapAloneDejaVuSans)->Unit(benchmark::kMillisecond);

}  // namespace
