// Overlap removal throughput: every glyph of five fonts (the public fonts the overlap tests
// judge by), each alone and each united with a copy of itself at each of five shifts, from
// thousandths of a unit (nearly coincident twins) to several units, reported as glyphs per
// second, with the glyphs refused ("failed": the removal ended in an error, such as 8202 for
// a path too complex). bench/geometry_fontforge_overlap.py measures
// FontForge's removeOverlap() on the same glyphs and workloads.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/geometry_bench_glyphs.h"
#include "geometry/engine/bez_path.h"
#include "geometry/engine/overlap.h"
#include "tests/geometry/glyph_outlines.h"

namespace {

struct Font {
  const char* name;
  const char* path;
};

constexpr Font kFonts[] = {
    {"NimbusSans", "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf"},
    {"TexGyrePagella", "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyrepagella-regular.otf"},
    {"DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
    {"NimbusRomanItalic", "/usr/share/fonts/opentype/urw-base35/NimbusRoman-Italic.otf"},
    {"TexGyrePagellaBold", "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyrepagella-bold.otf"},
};

struct Workload {
  const char* name;
  bool with_copy;
  BezPoint shift;
};

// The same workloads, in the same order, as the FontForge script.
constexpr Workload kWorkloads[] = {
    {"alone", false, {0, 0}},
    {"copy(0.007,0.001)", true, {0.007, 0.001}},
    {"copy(0.03,0.02)", true, {0.03, 0.02}},
    {"copy(0.1,0.05)", true, {0.1, 0.05}},
    {"copy(0.5,0.25)", true, {0.5, 0.25}},
    {"copy(-11.5,0.25)", true, {-11.5, 0.25}},
};

// Each font is read once, when its first benchmark runs.
const std::vector<GlyphOutline>& GlyphsOf(size_t font) {
  static std::vector<GlyphOutline> loaded[std::size(kFonts)];
  static bool read[std::size(kFonts)] = {};
  if (!read[font]) {
    loaded[font] = LoadGlyphOutlines(kFonts[font].path);
    read[font] = true;
  }
  return loaded[font];
}

void RemoveOverlapOfFont(benchmark::State& state, size_t font, Workload workload) {
  RunOverGlyphs(state, GlyphsOf(font), [&](BezPath* path, const GlyphOutline& glyph) {
    AppendGlyph(path, glyph, 0, 0);
    if (workload.with_copy) AppendGlyph(path, glyph, workload.shift.x, workload.shift.y);
    benchmark::DoNotOptimize(BezPathRemoveOverlap(path, 0));
  });
}

const bool kRegistered = [] {
  for (size_t f = 0; f < std::size(kFonts); ++f) {
    for (const Workload& workload : kWorkloads) {
      const std::string name =
          std::string("BM_RemoveOverlap/") + kFonts[f].name + "/" + workload.name;
      benchmark::RegisterBenchmark(name.c_str(), RemoveOverlapOfFont, f, workload)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(1);
    }
  }
  return true;
}();

}  // namespace
