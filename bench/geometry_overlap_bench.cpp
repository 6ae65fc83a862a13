// Overlap removal throughput: every glyph of a font, each alone and each united with a copy of
// itself shifted by (37, 23), reported as glyphs per second. bench/geometry_fontforge_overlap.py
// measures FontForge's removeOverlap() on the same glyphs.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/geometry_bench_glyphs.h"
#include "geometry/engine/bez_path.h"
#include "geometry/engine/overlap.h"
#include "tests/geometry/glyph_outlines.h"

namespace {

void RemoveOverlapOfFont(benchmark::State& state, const std::string& font_path, bool with_copy) {
  RunOverGlyphs(state, LoadGlyphOutlines(font_path), [&](BezPath* path, const GlyphOutline& glyph) {
    AppendGlyph(path, glyph, 0, 0);
    if (with_copy) AppendGlyph(path, glyph, 37, 23);
    benchmark::DoNotOptimize(BezPathRemoveOverlap(path, 0));
  });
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
