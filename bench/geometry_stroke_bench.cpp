// Stroking a whole font: the engine's stroke outline of every glyph (round joins, width 30),
// beside FreeType's stroker and Clipper's polygon offset on the same glyphs, as glyphs per second.
#include <benchmark/benchmark.h>
#include <polyclipping/clipper.hpp>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <cmath>
#include <string>
#include <vector>

#include "bench/geometry_bench_glyphs.h"
#include "geometry/engine/bez_curve.h"
#include "geometry/engine/bez_offset.h"
#include "geometry/engine/bez_path.h"
#include "geometry/engine/bez_pen.h"
#include "geometry/engine/bez_stroke.h"
#include "tests/geometry/glyph_outlines.h"

namespace {

constexpr const char* kFont = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";
// Full stroke width in font units. The engine takes it whole, while FreeType and Clipper take a
// distance to each side, so they get half of it times 64: 30 / 2 * 64 = 960.
constexpr double kWidth = 30.0;

// `done` must be the total over all iterations, since kIsRate divides it by the elapsed time of
// the whole run; `glyphs` is the count in one pass.
void Rate(benchmark::State& state, int64_t done, size_t glyphs) {
  state.counters["glyphs_per_second"] =
      benchmark::Counter(static_cast<double>(done), benchmark::Counter::kIsRate);
  state.counters["glyphs"] = static_cast<double>(glyphs);
}

void BM_EngineStrokeOutline(benchmark::State& state) {
  // The font is loaded while the arguments are evaluated, before the timed loop starts, but
  // building each path with AppendGlyph is timed along with the stroking.
  RunOverGlyphs(state, LoadGlyphOutlines(kFont), [](BezPath* path, const GlyphOutline& glyph) {
    AppendGlyph(path, glyph, 0, 0);
    BezPathForAllContours(path);
    benchmark::DoNotOptimize(BezPathStrokeOutline(path, kWidth, kBezJoinRound, 4, kBezCapButt));
  });
}
BENCHMARK(BM_EngineStrokeOutline)->Unit(benchmark::kMillisecond);

void BM_EngineCalligraphicPen(benchmark::State& state) {
  RunOverGlyphs(state, LoadGlyphOutlines(kFont), [](BezPath* path, const GlyphOutline& glyph) {
    AppendGlyph(path, glyph, 0, 0);
    benchmark::DoNotOptimize(BezPathExpandStroke(path, 10.4, 6, -0.75, 1.3));
  });
}
BENCHMARK(BM_EngineCalligraphicPen)->Unit(benchmark::kMillisecond);

void BM_FreeTypeStroker(benchmark::State& state) {
  FT_Library library = nullptr;
  FT_Init_FreeType(&library);
  FT_Face face = nullptr;
  if (FT_New_Face(library, kFont, 0, &face) != 0) {
    state.SkipWithError("cannot read the font");
    return;
  }
  FT_Stroker stroker = nullptr;
  FT_Stroker_New(library, &stroker);
  // The miter limit, 4.0 in 16.16, has no effect with round joins.
  FT_Stroker_Set(stroker, static_cast<FT_Fixed>(kWidth / 2 * 64), FT_STROKER_LINECAP_BUTT,
                 FT_STROKER_LINEJOIN_ROUND, 4 << 16);
  // Outlines loaded once, unscaled as the engine's glyphs are, then taken to 26.6 fixed point
  // (font units times 64) so that the stroker's radius, given in 26.6, is the engine's half
  // width in font units: both stroke the same shape.
  std::vector<FT_Glyph> outlines;
  FT_Matrix to_26_6{64 << 16, 0, 0, 64 << 16};
  for (FT_Long i = 0; i < face->num_glyphs; ++i) {
    if (FT_Load_Glyph(face, static_cast<FT_UInt>(i), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) continue;
    // Glyphs without contours, such as a space, are left out of both the work and the glyph count.
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || face->glyph->outline.n_contours == 0) continue;
    // Scaling has to come before FT_Get_Glyph, which copies the slot's outline as it stands: a
    // coordinate of 500 is stored as 32000. The next FT_Load_Glyph overwrites the slot, hence the
    // copies.
    FT_Outline_Transform(&face->glyph->outline, &to_26_6);
    FT_Glyph g = nullptr;
    if (FT_Get_Glyph(face->glyph, &g) == 0) outlines.push_back(g);
  }
  int64_t done = 0;
  for (auto _ : state) {
    for (FT_Glyph g : outlines) {
      FT_Glyph copy = nullptr;
      FT_Glyph_Copy(g, &copy);
      // The final 1 makes FreeType destroy the glyph it is given and put the stroked one in its
      // place, so each pass strokes a copy and `outlines` stays intact for the next. The copying
      // is part of the measured time.
      FT_Glyph_Stroke(&copy, stroker, 1);
      benchmark::DoNotOptimize(copy);
      FT_Done_Glyph(copy);
      ++done;
    }
  }
  Rate(state, done, outlines.size());
  // Glyphs use the library's memory manager, so they are released before the library itself.
  for (FT_Glyph g : outlines) FT_Done_Glyph(g);
  FT_Stroker_Done(stroker);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeStroker)->Unit(benchmark::kMillisecond);

// Clipper offsets polygons: each glyph is flattened (16 lines per curve) and offset both ways.
void BM_ClipperOffset(benchmark::State& state) {
  const std::vector<GlyphOutline> glyphs = LoadGlyphOutlines(kFont);
  std::vector<ClipperLib::Paths> flat(glyphs.size());
  for (size_t i = 0; i < glyphs.size(); ++i) {
    for (const GlyphContour& c : glyphs[i].contours) {
      ClipperLib::Path path;
      for (const BezCurve& k : c.segments) {
        // Starts at 1 because t = 0 is the end of the preceding segment; a contour of 10 segments
        // gives 160 points.
        for (int s = 1; s <= 16; ++s) {
          const BezPoint p = BezCurvePointAt(k, s / 16.0);
          // Clipper works on integers, so the factor of 64 keeps steps of 1/64 unit.
          path.push_back({std::llround(p.x * 64), std::llround(p.y * 64)});
        }
      }
      flat[i].push_back(path);
    }
  }
  int64_t done = 0;
  for (auto _ : state) {
    for (const ClipperLib::Paths& paths : flat) {
      // Built anew for each glyph, as AddPaths accumulates paths. The arc tolerance is a quarter
      // of a font unit, 16 in scaled coordinates.
      ClipperLib::ClipperOffset offset(4.0, 0.25 * 64);
      // etClosedLine offsets both sides of the contour, giving a stroke; a closed polygon type
      // would only grow the shape.
      offset.AddPaths(paths, ClipperLib::jtRound, ClipperLib::etClosedLine);
      ClipperLib::Paths out;
      offset.Execute(out, kWidth / 2 * 64);
      benchmark::DoNotOptimize(out);
      ++done;
    }
  }
  Rate(state, done, glyphs.size());
}
BENCHMARK(BM_ClipperOffset)->Unit(benchmark::kMillisecond);

}  // namespace
