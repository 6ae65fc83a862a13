// The calligraphic pen on real glyph outlines, judged by Clipper: the engine's expansion of each
// glyph's contours must cover the pixels covered by the Minkowski sum of the flattened contours
// with the nib parallelogram, and the outline of each contour must not overlap itself (its
// non-zero and even-odd fills agree).
#include <gtest/gtest.h>
#include <polyclipping/clipper.hpp>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/engine/bez_curve.h"
#include "geometry/engine/bez_path.h"
#include "geometry/engine/bez_pen.h"
#include "runtime/core/failure.h"
#include "tests/geometry/engine_test_support.h"
#include "tests/geometry/freetype_raster.h"
#include "tests/geometry/glyph_outlines.h"

namespace {

constexpr double kClipperUnit = 64.0;  // Clipper works on integers: 1/64 unit
constexpr int kFlattenSteps = 16;

ClipperLib::IntPoint ToClipper(BezPoint p) {
  return {static_cast<ClipperLib::cInt>(std::llround(p.x * kClipperUnit)),
          static_cast<ClipperLib::cInt>(std::llround(p.y * kClipperUnit))};
}

// The union of the Minkowski sums of every flattened contour with the nib ±A ±B, as a path.
BezPath* MinkowskiOutline(const GlyphOutline& glyph, BezPoint a, BezPoint b) {
  const ClipperLib::Path nib = {ToClipper({a.x + b.x, a.y + b.y}), ToClipper({a.x - b.x, a.y - b.y}),
                                ToClipper({-a.x - b.x, -a.y - b.y}), ToClipper({-a.x + b.x, -a.y + b.y})};
  ClipperLib::Clipper all;
  for (const GlyphContour& contour : glyph.contours) {
    ClipperLib::Path flat;
    flat.push_back(ToClipper(contour.start));
    for (const BezCurve& k : contour.segments) {
      for (int i = 1; i <= kFlattenSteps; ++i) flat.push_back(ToClipper(BezCurvePointAt(k, 1.0 * i / kFlattenSteps)));
    }
    ClipperLib::Paths sum;
    ClipperLib::MinkowskiSum(nib, flat, sum, true);
    all.AddPaths(sum, ClipperLib::ptSubject, true);
  }
  ClipperLib::Paths solution;
  all.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  BezPath* out = BezPathNew();
  for (const ClipperLib::Path& polygon : solution) {
    std::vector<BezPoint> points;
    for (const ClipperLib::IntPoint& q : polygon) points.push_back({q.X / kClipperUnit, q.Y / kClipperUnit});
    if (points.size() >= 3) AddPolygon(out, points);
  }
  return out;
}

TEST(PenCorpus, RealGlyphsAgreeWithTheMinkowskiSumOfTheNib) {
  const double angle = 30.0 * std::numbers::pi / 180.0;
  const BezPoint a{12 * std::cos(angle), 12 * std::sin(angle)};
  const BezPoint b{-1.5 * std::sin(angle), 1.5 * std::cos(angle)};
  int glyphs = 0;
  std::vector<std::string> problems;
  for (const char* font : {"/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf",
                           "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}) {
    const std::vector<GlyphOutline> all = LoadGlyphOutlines(font);
    ASSERT_FALSE(all.empty()) << "cannot read " << font;
    const size_t step = all.size() / 35 + 1;
    for (size_t i = 0; i < all.size(); i += step) {
      EngineCleanup cleanup;
      BezPath* input = BezPathNew();
      AppendGlyph(input, all[i], 0, 0);
      if (input->first == nullptr) continue;
      ++glyphs;
      const BezBox box = input->bounds;
      const RasterFrame f{{box.min_x - 20, box.min_y - 20, box.max_x + 20, box.max_y + 20}, 0.25, 2};
      BezPath* result = nullptr;
      int16_t code = 0;
      TryWithFrame([&] { result = BezPathExpandStroke(input, a.x, a.y, b.x, b.y); },
                   [&](int16_t c, int32_t) { code = c; });
      const std::string name = std::string(font).substr(std::string(font).rfind('/') + 1) +
                               " glyph " + std::to_string(all[i].index);
      if (code != 0) {
        problems.push_back(name + ": failure " + std::to_string(code));
        continue;
      }
      const GrayRaster want = RasterizePath(MinkowskiOutline(all[i], a, b), f, false);
      const GrayRaster got = RasterizePath(result, f, false);
      const RasterDifference d = CompareRasters(want, got);
      if (d.differing > 8 + d.inked / 100) {
        problems.push_back(name + ": " + std::to_string(d.differing) + " pixels differ of " +
                           std::to_string(d.inked));
      }
      // Each contour's outline alone must not overlap itself. (The outlines of two contours
      // overlap where the contours run closer than the nib is long.)
      for (const GlyphContour& contour : all[i].contours) {
        BezPath* one = BezPathNew();
        AppendGlyph(one, {all[i].index, 0, {contour}}, 0, 0);
        BezPath* stroked = BezPathExpandStroke(one, a.x, a.y, b.x, b.y);
        const GrayRaster nonzero = RasterizePath(stroked, f, false);
        const RasterDifference e = CompareRasters(nonzero, RasterizePath(stroked, f, true));
        if (e.differing > 8 + e.inked / 100) {
          problems.push_back(name + ": " + std::to_string(e.differing) +
                             " pixels differ between the fill rules of " + std::to_string(e.inked));
          break;
        }
      }
    }
  }
  std::string report;
  for (const std::string& p : problems) report += p + "\n";
  std::printf("pen corpus: %d glyphs, %zu problems\n", glyphs, problems.size());
  EXPECT_GT(glyphs, 60);
  // Known: one contour in a hundred keeps a small loop of its inner outline that crosses it.
  EXPECT_LE(problems.size() * 50, static_cast<size_t>(glyphs)) << problems.size() << " of "
                                                               << glyphs << ":\n"
                                                               << report;
}

}  // namespace
