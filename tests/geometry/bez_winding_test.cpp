#include "geometry/engine/bez_winding.h"

#include <gtest/gtest.h>

#include "geometry/engine/bez_contour.h"
#include "geometry/engine/bez_curve.h"
#include "geometry/engine/bez_distance.h"
#include "geometry/engine/bez_path.h"
#include "tests/geometry/engine_test_support.h"

namespace {

TEST(BezWinding, UnitSquareBothDirections) {
  EngineCleanup cleanup;
  BezPath* cw = BezPathNew();
  AddPolygon(cw, {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  EXPECT_EQ(BezContourWinding(cw->first, 0.5, 0.5), 1);
  EXPECT_EQ(BezContourWinding(cw->first, 1.5, 0.5), 0);
  EXPECT_EQ(BezContourWinding(cw->first, -0.5, 0.5), 0);
  BezPath* ccw = BezPathNew();
  AddPolygon(ccw, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  EXPECT_EQ(BezContourWinding(ccw->first, 0.5, 0.5), -1);
}

TEST(BezWinding, RayThroughVerticesCountsWholeCrossings) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  // The ray from (1, 0) towards -x passes exactly through the diamond's vertex (-2, 0).
  AddPolygon(p, {{-2, 0}, {0, 2}, {4, 0}, {0, -2}});
  EXPECT_EQ(BezContourWinding(p->first, 1, 0), 1);
  // The ray from (4, 1) runs along the horizontal edge (0, 1)-(2, 1): two half crossings.
  BezPath* q = BezPathNew();
  AddPolygon(q, {{0, 0}, {0, 1}, {2, 1}, {2, 2}, {6, 2}, {6, 0}});
  EXPECT_EQ(BezContourWinding(q->first, 4, 1), 1);
  EXPECT_EQ(BezContourWinding(q->first, 4, 1.5), 1);
  EXPECT_EQ(BezContourWinding(q->first, 1, 1.5), 0);
}

TEST(BezWinding, PathSumsItsContours) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  AddSquare(p, 0, 0, 10, true);
  AddSquare(p, 2, 2, 2, true);
  AddSquare(p, 6, 6, 2, false);
  EXPECT_EQ(BezPathWinding(p, 3, 3), 2);
  EXPECT_EQ(BezPathWinding(p, 7, 7), 0);
  EXPECT_EQ(BezPathWinding(p, 5, 5), 1);
}

TEST(BezWinding, CurvedContour) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  // A circle-like contour of four arcs, clockwise.
  const double k = 0.5523 * 10;
  BezPathMoveTo(p, -10, 0);
  BezPathCurveTo(p, -10, k, -k, 10, 0, 10);
  BezPathCurveTo(p, k, 10, 10, k, 10, 0);
  BezPathCurveTo(p, 10, -k, k, -10, 0, -10);
  BezPathCurveTo(p, -k, -10, -10, -k, -10, 0);
  EXPECT_EQ(BezContourWinding(p->first, 0, 0), 1);
  EXPECT_EQ(BezContourWinding(p->first, 7.5, 7.5), 0);
  EXPECT_EQ(BezContourWinding(p->first, 6.5, 6.5), 1);
  EXPECT_EQ(BezContourOrientation(p->first), kBezClockwise);
}

TEST(BezOrientation, SquaresFigureEightAndPoint) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  AddSquare(p, 0, 0, 10, false);
  EXPECT_EQ(BezContourOrientation(p->first), kBezCounterclockwise);
  AddSquare(p, 0, 0, 10, true);
  EXPECT_EQ(BezContourOrientation(p->first), kBezClockwise);
  AddPolygon(p, {{0, 0}, {0, 10}, {10, 0}, {10, 10}});  // bow tie: lobes run opposite ways
  EXPECT_EQ(BezContourOrientation(p->first), kBezUndetermined);
  BezPathMoveTo(p, 3, 3);
  EXPECT_EQ(BezContourOrientation(p->first), kBezUndetermined);
}

TEST(BezOrientation, CommonOrientationOfPath) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  EXPECT_EQ(BezPathCommonOrientation(p), kBezUndetermined);
  AddSquare(p, 0, 0, 10, true);
  AddSquare(p, 20, 0, 10, true);
  EXPECT_EQ(BezPathCommonOrientation(p), kBezClockwise);
  AddSquare(p, 40, 0, 10, false);
  EXPECT_EQ(BezPathCommonOrientation(p), kBezUndetermined);
}

TEST(BezHollow, SquareAndOutAndBack) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  AddSquare(p, 0, 0, 10, true);
  EXPECT_FALSE(BezContourIsHollow(p->first, 0.5));
  AddPolygon(p, {{0, 0}, {10, 0}});
  EXPECT_TRUE(BezContourIsHollow(p->first, 0.5));
}

// Each curve almost stands still at t = 1/3 (its second control lies near (4·start − end)/3),
// so it has no probe points there; a segment without probes at t = 1/3 is passed over, and its
// t = 2/3 probes, which straddle the edge, are never taken.
TEST(BezHollow, SegmentWithoutProbesAtOneThirdIsPassedOver) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  BezPathMoveTo(p, 0, 0);
  // Linked as they are: construction would normalise them.
  BezContour* c = p->first;
  BezSegment* back = new BezSegment{nullptr, {50, -200}, {400.0 / 3.0, 10.0 / 3.0}, {0, 0}, 0};
  c->first->next = new BezSegment{back, {50, 200}, {-100.0 / 3.0, -10.0 / 3.0}, {100, 0}, 0};
  c->last = back;
  c->segment_count = 3;
  for (BezSegment* s = c->first->next; s != nullptr; s = s->next) BezBoxAddSegment(&c->bounds, s);
  for (BezSegment* s = c->first->next; s != nullptr; s = s->next) {
    BezCurve k = BezSegmentCurve(c, s);
    BezPoint left;
    BezPoint right;
    ASSERT_FALSE(BezCurveProbePoints(&k, &left, &right, 1.0 / 3.0, 2.0));
    ASSERT_TRUE(BezCurveProbePoints(&k, &left, &right, 2.0 / 3.0, 2.0));
    EXPECT_NE(BezContourWinding(c, left.x, left.y) != 0, BezContourWinding(c, right.x, right.y) != 0);
  }
  EXPECT_TRUE(BezContourIsHollow(c, 2.0));
}

TEST(BezChooseTurn, PlusJunctionFromTheLeft) {
  const BezPoint j{0, 0};
  const BezCurve in{{-10, 0}, {-10, 0}, {0, 0}, {0, 0}};
  const BezCurve out[3] = {
      {{10, 0}, {10, 0}, {0, 0}, {0, 0}},    // straight on
      {{0, 10}, {0, 10}, {0, 0}, {0, 0}},    // up
      {{0, -10}, {0, -10}, {0, 0}, {0, 0}},  // down
  };
  EXPECT_EQ(BezChooseTurn(in, 3, out, j, true), 1);
  EXPECT_EQ(BezChooseTurn(in, 3, out, j, false), 2);
  EXPECT_EQ(BezChooseTurn(in, 1, out, j, false), 0);
}

TEST(BezChooseTurn, OnlyDoublingBackFindsNoCurve) {
  const BezPoint j{0, 0};
  const BezCurve in{{-10, 0}, {-10, 0}, {0, 0}, {0, 0}};
  const BezCurve back[2] = {{{-5, 0}, {-5, 0}, {0, 0}, {0, 0}}, {{-8, 0}, {-8, 0}, {0, 0}, {0, 0}}};
  EXPECT_EQ(BezChooseTurn(in, 2, back, j, false), kBezNoTurn);
  // The leftmost search takes a doubling-back curve on its last attempt.
  EXPECT_EQ(BezChooseTurn(in, 2, back, j, true), 0);
}

}  // namespace

namespace {

// Winding numbers of a flattened copy (200 chords per curve), for points well away from edges.
int FlatWinding(BezPath* path, BezPoint p) {
  int w = 0;
  for (BezContour* c = path->first; c != nullptr; c = c->next) {
    BezPoint previous = c->first->end;
    for (BezSegment* s = c->first->next; s != nullptr; previous = s->end, s = s->next) {
      const BezCurve k{previous, s->c1, s->c2, s->end};
      BezPoint a = k.p0;
      for (int i = 1; i <= 200; ++i) {
        const BezPoint b = BezCurvePointAt(k, i / 200.0);
        if ((a.y <= p.y) != (b.y <= p.y)) {
          const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
          if (x < p.x) w += b.y > a.y ? 1 : -1;
        }
        a = b;
      }
    }
  }
  return w;
}

TEST(BezWinding, MonotoneAndWindingCurvesAgreeWithAFlattening) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  // Rising and falling arcs (counted at once when left of the point) and an S-curve whose
  // control points turn back (split as usual), twice around one region.
  BezPathMoveTo(p, 0, 0);
  BezPathCurveTo(p, 0, 55, 45, 100, 100, 100);
  BezPathCurveTo(p, 160, 100, 40, 30, 200, 0);
  BezPathCurveTo(p, 120, -80, 60, -80, 0, 0);
  BezPathMoveTo(p, 20, 10);
  BezPathCurveTo(p, 20, 50, 60, 80, 90, 80);
  BezPathLineTo(p, 90, 10);
  BezPathLineTo(p, 20, 10);
  for (double y = -55; y <= 95; y += 7.3) {
    for (double x = -10; x <= 210; x += 6.1) {
      if (BezPathDistance(p, {x, y}, 0.5) < 0.5) continue;
      ASSERT_EQ(BezPathWinding(p, x, y), FlatWinding(p, {x, y})) << x << ", " << y;
    }
  }
}

}  // namespace
