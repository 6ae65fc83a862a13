/*
 * Checks the geometry behind clicking and dragging on a cubic segment, and the removal of
 * redundant points from quadratic contours. The hit tests set the distance limit first, because
 * NearestPointOnSegment does not take it as an argument; on a hit it overwrites the point and the
 * parameter passed in. The reshape tests fill a request with the segment, the grabbed point, the
 * target and the parameter, then read the new segment from its out member. PointAt evaluates a
 * curve separately, so a result can be compared with where the pointer went.
 */
#include "app/tools/quad_reduction.h"
#include "app/tools/segment_geometry.h"
#include "model/paths/bezier.h"
#include "tests/app/tools/tools_test_support.h"

namespace {

using SegmentGeometryTest = ToolsTest;

// At t = 0.5 this arch reaches (50,75): the height is three eighths of 100 from each control
// point.
const BezierSegment kArch{{0, 0}, {0, U(100)}, {U(100), U(100)}, {U(100), 0}};

FixedPoint PointAt(const BezierSegment& s, Fixed t) {
  BezierPoly p{};
  BezierToPoly(s, p);
  FixedPoint out{};
  PolyPointAt(p, t, out);
  return out;
}

TEST_F(SegmentGeometryTest, NearestPointMovesOntoTheCurveOnlyWithinTheLimit) {
  SetSegmentHitLimit(U(5));
  // Two units above the top of the arch, hence the distance 2 and t = 0.5.
  FixedPoint near{U(50), U(77)};
  Fixed t = -1;
  EXPECT_NEAR(FixedToDouble(NearestPointOnSegment(kArch, near, t)), 2.0, 0.05);
  EXPECT_NEAR(FixedToDouble(t), 0.5, 0.01);
  EXPECT_NEAR(FixedToDouble(near.x), 50.0, 0.1);
  EXPECT_NEAR(FixedToDouble(near.y), 75.0, 0.1);

  // Fifteen units off, beyond the limit of 5: the result is at least the limit, and neither the
  // point nor t is touched.
  FixedPoint far{U(50), U(90)};
  t = -1;
  EXPECT_GE(NearestPointOnSegment(kArch, far, t), U(5));
  EXPECT_EQ(far, (FixedPoint{U(50), U(90)}));
  EXPECT_EQ(t, -1);
}

TEST_F(SegmentGeometryTest, StraightSegmentsAreMeasuredAlongTheChord) {
  SetSegmentHitLimit(U(5));
  // With the controls on the ends, the cubic itself passes x = 30 at about t = 0.36. The expected
  // 0.3 is the fraction of the chord.
  const BezierSegment line{{0, 0}, {0, 0}, {U(100), 0}, {U(100), 0}};
  FixedPoint p{U(30), U(3)};
  Fixed t = 0;
  EXPECT_NEAR(FixedToDouble(NearestPointOnSegment(line, p, t)), 3.0, 1e-3);
  EXPECT_NEAR(FixedToDouble(p.x), 30.0, 1e-3);
  EXPECT_EQ(p.y, 0);
  EXPECT_NEAR(FixedToDouble(t), 0.3, 1e-4);
  // Ten units past the end, yet the result is exactly the limit, which therefore means a miss.
  FixedPoint beyond{U(110), 0};
  EXPECT_EQ(NearestPointOnSegment(line, beyond, t), U(5));
}

TEST_F(SegmentGeometryTest, GrabbingNearAnEndMovesThatEnd) {
  struct Case {
    Fixed t;
    bool moves_start;
  };
  // 327 / 65536 is about 0.005 and 65209 / 65536 about 0.995.
  for (const Case c : {Case{327, true}, Case{65209, false}}) {  // t = 0.005 and 0.995
    ReshapeRequest r{kArch, PointAt(kArch, c.t), {U(-10), U(5)}, {}, c.t};
    SegmentDragReshape(r);
    if (c.moves_start) {
      EXPECT_EQ(r.out.p0, r.target);
      // The handle moves by the same offset as its end: (0,100) plus (-10,5). In the other case p3
      // travels by (-110,5), which takes c2 from (100,100) to the same (-10,105).
      EXPECT_EQ(r.out.c1, (FixedPoint{U(-10), U(105)}));
      EXPECT_EQ(r.out.p3, kArch.p3);
    } else {
      EXPECT_EQ(r.out.p3, r.target);
      EXPECT_EQ(r.out.c2, (FixedPoint{U(-10), U(105)}));
      EXPECT_EQ(r.out.p0, kArch.p0);
    }
  }
}

TEST_F(SegmentGeometryTest, ReshapedCurvePassesThroughThePointer) {
  // The handles point in different directions here, unlike those of kArch.
  const BezierSegment s{{0, 0}, {U(60), U(80)}, {U(100), U(100)}, {U(100), 0}};
  const Fixed t = kFixedHalf;
  const FixedPoint grabbed = PointAt(s, t);
  ReshapeRequest r{s, grabbed, {grabbed.x, grabbed.y + U(2)}, {}, t};
  SegmentDragReshape(r);
  const FixedPoint now = PointAt(r.out, t);
  EXPECT_NEAR(FixedToDouble(now.x), FixedToDouble(r.target.x), 0.05);
  EXPECT_NEAR(FixedToDouble(now.y), FixedToDouble(r.target.y), 0.05);
  EXPECT_EQ(r.out.p0, s.p0);
  EXPECT_EQ(r.out.p3, s.p3);
}

TEST_F(SegmentGeometryTest, DraggingAStraightSegmentBendsIt) {
  const BezierSegment line{{0, 0}, {0, 0}, {U(100), 0}, {U(100), 0}};
  const Fixed t = kFixedHalf;
  ReshapeRequest r{line, {U(50), 0}, {U(50), U(10)}, {}, t};
  SegmentDragReshape(r);
  // The handles start with no length and so no direction; the test asks only that both rise and
  // that the middle covers more than half of the 10 units dragged.
  EXPECT_GT(r.out.c1.y, 0);
  EXPECT_GT(r.out.c2.y, 0);
  EXPECT_GT(PointAt(r.out, t).y, U(5));
}

TEST_F(SegmentGeometryTest, HandlesPointingTheSameWaySlideAlongTheirLines) {
  // Both handles point straight up: the controls move along x = 0 and x = 100.
  ReshapeRequest r{kArch, PointAt(kArch, kFixedHalf), {U(50), U(85)}, {}, kFixedHalf};
  SegmentDragReshape(r);
  EXPECT_EQ(r.out.c1.x, 0);
  EXPECT_EQ(r.out.c2.x, U(100));
  // At t = 0.5 the height is three quarters of the controls' common height, so 85 needs about
  // 113.3.
  EXPECT_GT(r.out.c1.y, U(100));
  EXPECT_GT(r.out.c2.y, U(100));
}

QuadContour Contour(std::vector<QuadPoint> points, bool closed) { return {std::move(points), closed}; }

TEST_F(SegmentGeometryTest, QuadraticReductionDropsImpliedAndRepeatedPoints) {
  // A closed contour whose on-curve points are all implied midpoints.
  std::vector<QuadContour> implied{Contour(
      {{U(50), 0, true}, {U(100), 0, false}, {U(100), U(50), true}, {U(100), U(100), false},
       {U(50), U(100), true}, {0, U(100), false}, {0, U(50), true}, {0, 0, false}, {U(50), 0, true}},
      true)};
  // Nine entries go in and four stay, but the count is 4: the last entry, repeating the first, is
  // not counted.
  EXPECT_EQ(QuadPathListReducePoints(implied), 4);
  for (const QuadPoint& p : implied[0].points) EXPECT_FALSE(p.on_curve);
  EXPECT_EQ(implied[0].points.size(), 4u);

  // Three identical points on a straight run become one.
  std::vector<QuadContour> repeated{Contour(
      {{0, 0, true}, {U(10), 0, true}, {U(10), 0, true}, {U(10), 0, true}, {U(20), 0, true}}, false)};
  // Two of the three equal points go; the one left stays although it lies on the straight run.
  EXPECT_EQ(QuadPathListReducePoints(repeated), 2);
  EXPECT_EQ(repeated[0].points, (std::vector<QuadPoint>{{0, 0, true}, {U(10), 0, true}, {U(20), 0, true}}));

  // A real corner keeps every point.
  std::vector<QuadContour> corner{Contour({{0, 0, true}, {U(10), 0, false}, {U(10), U(10), true}}, false)};
  EXPECT_EQ(QuadPathListReducePoints(corner), 0);
}

}  // namespace
