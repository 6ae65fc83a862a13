// Stroke outlines of contours that cross themselves and of sharp round joins, judged against
// FreeType's stroker and against the distance from the source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/engine/bez_offset.h"
#include "geometry/engine/bez_path.h"
#include "geometry/engine/bez_stroke.h"
#include "tests/geometry/engine_test_support.h"
#include "tests/geometry/freetype_raster.h"

namespace {

constexpr double kCrossingHalfWidth = 15.0;

struct CrossingCase {
  const char* name;
  // Builds the source path: one closed contour that crosses itself.
  void (*build)(BezPath* path);
};

void BowTie(BezPath* p) {
  AddPolygon(p, {{0, 0}, {300, 300}, {300, 0}, {0, 300}});
}

// A loop above the line and one below it, crossing at (200, 0), with a curved end.
void FigureEight(BezPath* p) {
  BezPathMoveTo(p, 0, 0);
  BezPathLineTo(p, 400, 0);
  BezPathCurveTo(p, 500, 0, 500, 200, 400, 200);
  BezPathLineTo(p, 200, 200);
  BezPathLineTo(p, 200, -200);
  BezPathLineTo(p, 0, -200);
  BezPathClosePath(p);
}

// A square whose contour winds round a second time through its middle: the inner square is
// covered twice, and its edges must be stroked like every other edge.
void DoubleWound(BezPath* p) {
  AddPolygon(
      p, {{0, 0}, {400, 0}, {400, 400}, {100, 400}, {100, 100}, {300, 100}, {300, 300}, {0, 300}});
}

// A round glyph-like bowl whose end runs through its own stroke: two curves crossing.
void CurvedKnot(BezPath* p) {
  BezPathMoveTo(p, 0, 0);
  BezPathCurveTo(p, 0, 300, 400, 300, 400, 100);
  BezPathCurveTo(p, 400, -100, 100, -100, 100, 200);
  BezPathCurveTo(p, 100, 350, -50, 300, -100, 200);
  BezPathLineTo(p, -100, 0);
  BezPathClosePath(p);
}

constexpr CrossingCase kCrossings[] = {
    {"bow tie", BowTie},
    {"figure eight", FigureEight},
    {"double wound square", DoubleWound},
    {"curved knot", CurvedKnot},
};

// Every join: the stroke covers what FreeType's stroker covers (every edge with its ring, the
// counters left open) and its contours do not overlap: the non-zero and even-odd fills agree.
TEST(BezStrokeCrossing, SelfCrossingContourKeepsTheRingAroundEveryEdge) {
  for (const CrossingCase& c : kCrossings) {
    for (int join : {kBezJoinBevel, kBezJoinRound, kBezJoinMiter}) {
      EngineCleanup cleanup;
      SCOPED_TRACE(std::string(c.name) + ", join " + std::to_string(join));
      BezPath* input = BezPathNew();
      c.build(input);
      BezPath* source = BezPathNew();
      c.build(source);
      const double reach = 4.0 * kCrossingHalfWidth + 10.0;
      const BezBox b = input->bounds;
      const RasterFrame f{
          {b.min_x - reach, b.min_y - reach, b.max_x + reach, b.max_y + reach}, 0.25, 2};
      BezPath* stroke = BezPathStrokeOutline(source, 2.0 * kCrossingHalfWidth, join, 4.0, kBezCapButt);
      const GrayRaster want =
          RasterizeFreeTypeStroke(input, f, kCrossingHalfWidth, join, 4.0, kBezCapButt, false);
      const GrayRaster nonzero = RasterizePath(stroke, f, false);
      const RasterDifference d = CompareRasters(want, nonzero);
      EXPECT_LE(d.differing, 8 + d.inked / 100) << "of " << d.inked << " pixels";
      const RasterDifference rules = CompareRasters(nonzero, RasterizePath(stroke, f, true));
      EXPECT_LE(rules.differing, 8 + rules.inked / 100) << "fill rules, of " << rules.inked;
    }
  }
}

// Distance from the point to the polyline.
double DistanceFromPolyline(BezPoint p, const std::vector<BezPoint>& line) {
  double best = 1e100;
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    const BezPoint a = line[i];
    const BezPoint b = line[i + 1];
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double t =
        std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    best = std::min(best, std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
  }
  return best;
}

// A round join is an arc about the corner: at every turn the stroke stays within the half
// width of the source, give or take what one cubic can do (0.03 % at a quarter turn, 1.3 % at
// 170 degrees).
TEST(BezStrokeJoin, RoundJoinStaysOnTheCircleAtEveryTurn) {
  for (double degrees : {20.0, 60.0, 90.0, 120.0, 150.0, 170.0}) {
    EngineCleanup cleanup;
    SCOPED_TRACE(degrees);
    const double turn = degrees * std::numbers::pi / 180.0;
    const std::vector<BezPoint> line = {
        {0, 0}, {100, 0}, {100 + 100 * std::cos(turn), 100 * std::sin(turn)}};
    BezPath* p = BezPathNew();
    BezPathMoveTo(p, line[0].x, line[0].y);
    BezPathLineTo(p, line[1].x, line[1].y);
    BezPathLineTo(p, line[2].x, line[2].y);
    BezPath* stroke = BezPathStrokeOutline(p, 2.0 * kCrossingHalfWidth, kBezJoinRound, 4.0, kBezCapButt);
    ASSERT_EQ(stroke->contour_count, 1);
    EXPECT_LE(MaxOverSamples(stroke, [&](BezPoint q) { return DistanceFromPolyline(q, line); }),
              kCrossingHalfWidth * 1.015);
  }
}

}  // namespace
