#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/engine/bez_contour.h"
#include "geometry/engine/bez_curve.h"
#include "geometry/engine/bez_numerics.h"
#include "geometry/engine/bez_offset.h"
#include "geometry/engine/bez_path.h"
#include "geometry/engine/bez_stroke.h"
#include "geometry/engine/bez_winding.h"
#include "tests/geometry/engine_test_support.h"

namespace {

void ExpectBox(const BezBox& b, double x0, double y0, double x1, double y1, double tol = 1e-9) {
  EXPECT_NEAR(b.min_x, x0, tol);
  EXPECT_NEAR(b.min_y, y0, tol);
  EXPECT_NEAR(b.max_x, x1, tol);
  EXPECT_NEAR(b.max_y, y1, tol);
}

// The quarter arc of radius 10 about the origin from (10, 0) to (0, 10), counterclockwise.
BezCurve QuarterArc() {
  const double k = 4.0 / 3.0 * std::tan(std::numbers::pi / 8.0) * 10.0;
  return {{10, 0}, {10, k}, {k, 10}, {0, 10}};
}

TEST(BezOffsetCurve, StraightCurveMovesWithItsControlsOnItsEnds) {
  BezCurve out;
  BezCurveOffsetSimple(1, 1, {{0, 0}, {0, 0}, {10, 0}, {10, 0}}, &out);
  EXPECT_EQ(out.p0, (BezPoint{0, 1}));
  EXPECT_EQ(out.p1, (BezPoint{0, 1}));
  EXPECT_EQ(out.p2, (BezPoint{10, 1}));
  EXPECT_EQ(out.p3, (BezPoint{10, 1}));
}

TEST(BezOffsetCurve, QuarterArcTakesThePreciseConstruction) {
  const BezCurve arc = QuarterArc();
  const BezPoint t0 = BezVecSub(arc.p1, arc.p0);
  // Positive d moves left of travel: towards the centre of this counterclockwise arc.
  for (double d : {1.0, -1.0}) {
    BezCurve out;
    EXPECT_FALSE(BezCurveOffset(arc, d, d, &out));
    const BezPoint leg = BezVecSub(out.p1, out.p0);
    const double alpha = BezVecDot(leg, t0) / BezVecDot(t0, t0);
    EXPECT_NEAR(alpha, d > 0 ? 0.9 : 1.1, 0.01) << "d " << d;
    // The offset passes through the arc's offset midpoint.
    const BezPoint mid = BezCurvePointAt(out, 0.5);
    EXPECT_NEAR(std::hypot(mid.x, mid.y), 10 - d, 1e-6);
    EXPECT_NEAR(std::hypot(out.p0.x, out.p0.y), 10 - d, 1e-12);
  }
  BezCurve out;
  EXPECT_FALSE(BezCurveOffset(arc, 1, 2, &out));  // uneven distances: the simple offset
  EXPECT_NEAR(std::hypot(out.p3.x, out.p3.y), 8, 1e-6);  // lengths pass through single precision
}

TEST(BezOffsetCurve, LineIntersectionsAndStraightness) {
  BezPoint x;
  EXPECT_FALSE(BezLineIntersect({0, 0}, {1, 0}, {0, 1}, {1, 1}, &x));
  ASSERT_TRUE(BezLineIntersect({0, 0}, {2, 2}, {0, 2}, {2, 0}, &x));
  EXPECT_EQ(x, (BezPoint{1, 1}));
  ASSERT_TRUE(BezLineIntersect({3, -5}, {3, 5}, {0, 2}, {1, 2}, &x));
  EXPECT_EQ(x, (BezPoint{3, 2}));
  EXPECT_TRUE(BezCurveNearlyStraight({{0, 0}, {3, 0}, {7, 0}, {10, 0}}));
  EXPECT_FALSE(BezCurveNearlyStraight({{0, 0}, {3, 1}, {7, -1}, {10, 0}}));
  // Lines in the working form, whichever way they run (and a point), are straight; a curve
  // with only one control on its end is still judged by its shape.
  for (const BezPoint& end : {BezPoint{10, 0}, BezPoint{-10, 0}, BezPoint{0, 10}, BezPoint{0, -10},
                              BezPoint{-7, 3}, BezPoint{3, -7}, BezPoint{-0.0, 0}}) {
    EXPECT_TRUE(BezCurveNearlyStraight({{0, 0}, {0, 0}, end, end})) << end.x << ", " << end.y;
  }
  EXPECT_FALSE(BezCurveNearlyStraight({{0, 0}, {0, 0}, {5, 4}, {10, 0}}));
  EXPECT_TRUE(BezCurveConvex(QuarterArc()));
  EXPECT_FALSE(BezCurveConvex({{0, 0}, {3, 3}, {7, -3}, {10, 0}}));
}

TEST(BezOffsetCurve, SplitInflectionsSplitsOnlyTheSCurve) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  BezPathMoveTo(p, 10, 0);
  const BezCurve arc = QuarterArc();
  BezPathCurveTo(p, arc.p1.x, arc.p1.y, arc.p2.x, arc.p2.y, 0, 10);
  BezPathLineTo(p, 0, 0);
  BezPathClosePath(p);
  const std::string before = WalkText(p);
  BezPathForAllContours(p);
  EXPECT_EQ(WalkText(p), before);

  BezPath* s = BezPathNew();
  BezPathMoveTo(s, 0, 0);
  BezPathCurveTo(s, 4, 6, 6, -6, 10, 0);
  BezPathForAllContours(s);
  EXPECT_GT(s->first->segment_count, 2);
  BezPoint current = s->first->first->end;
  for (BezSegment* seg = s->first->first->next; seg != nullptr; current = seg->end, seg = seg->next) {
    EXPECT_TRUE(BezCurveConvex({current, seg->c1, seg->c2, seg->end}));
  }
}

// A square contour of side 10 at the origin, counterclockwise unless told.
BezPath* Square(bool cw = false) {
  BezPath* p = BezPathNew();
  AddSquare(p, 0, 0, 10, cw);
  return p;
}

TEST(BezOffsetContour, SquareGrowsWithEachJoin) {
  EngineCleanup cleanup;
  {
    BezPath* r = BezPathOffsetOutline(Square(), -1, kBezJoinMiter, 10, false);
    ASSERT_EQ(r->contour_count, 1);
    ExpectBox(r->first->bounds, -1, -1, 11, 11);
    EXPECT_EQ(r->first->segment_count, 5);  // four sharp corners
    EXPECT_NEAR(PathArea(r), 144, 1e-9);
  }
  {
    BezPath* r = BezPathOffsetOutline(Square(), -1, kBezJoinBevel, 10, false);
    ASSERT_EQ(r->contour_count, 1);
    EXPECT_EQ(r->first->segment_count, 9);  // each corner cut by a line
    EXPECT_NEAR(PathArea(r), 144 - 2, 1e-9);
  }
  {
    BezPath* r = BezPathOffsetOutline(Square(), -1, kBezJoinRound, 10, false);
    ASSERT_EQ(r->contour_count, 1);
    ASSERT_EQ(r->first->segment_count, 9);
    // A round join turns a quarter circle of radius 1: handles (4/3)·tan(π/8) long.
    const double handle = 4.0 / 3.0 * std::tan(std::numbers::pi / 8.0);
    BezPoint previous = r->first->first->end;
    int rounds = 0;
    for (BezSegment* s = r->first->first->next; s != nullptr; previous = s->end, s = s->next) {
      if (s->c1 == s->end) continue;
      ++rounds;
      EXPECT_NEAR(std::hypot(s->c1.x - previous.x, s->c1.y - previous.y), handle, 1e-6);
    }
    EXPECT_EQ(rounds, 4);
    // The join's cubic follows the true quarter circle closely.
    EXPECT_NEAR(PathArea(r), 100 + 40 + std::numbers::pi, 0.005);
  }
}

TEST(BezOffsetContour, MiterLimitBevelsSharpCornersAndIsAtLeastFour) {
  EngineCleanup cleanup;
  // A triangle with a 40-degree apex: the miter there lies 1/sin(20°) ≈ 2.92 offsets out.
  const double h = 50 / std::tan(20 * std::numbers::pi / 180);
  auto triangle = [&] {
    BezPath* p = BezPathNew();
    AddPolygon(p, {{0, 0}, {50, h}, {-50, h}});  // counterclockwise? no: drawn as given
    return p;
  };
  BezPath* t = triangle();
  const double outward = BezContourOrientation(t->first) == kBezCounterclockwise ? -1 : 1;
  BezPath* limit2 = BezPathOffsetOutline(t, outward, kBezJoinMiter, 2, false);
  BezPath* limit10 = BezPathOffsetOutline(triangle(), outward, kBezJoinMiter, 10, false);
  BezPath* limit3 = BezPathOffsetOutline(triangle(), outward, kBezJoinMiter, 3, false);
  // Limit 2 is raised to 4, so the apex keeps its miter as with 10; a 20° apex would not.
  EXPECT_EQ(WalkText(limit2), WalkText(limit10));
  EXPECT_EQ(WalkText(limit3), WalkText(limit10));
  EXPECT_NEAR(limit10->bounds.min_y, -1 / std::sin(20 * std::numbers::pi / 180), 1e-6);
  const double sharp = 50 / std::tan(5 * std::numbers::pi / 180);
  BezPath* spike = BezPathNew();
  AddPolygon(spike, {{0, 0}, {50, sharp}, {-50, sharp}});
  const double out2 = BezContourOrientation(spike->first) == kBezCounterclockwise ? -1 : 1;
  BezPath* beveled = BezPathOffsetOutline(spike, out2, kBezJoinMiter, 10, false);
  EXPECT_GT(beveled->bounds.min_y, -2.0);  // 1/sin(5°) ≈ 11.5 offsets: cut off by a bevel
}

TEST(BezOffsetContour, SmallCircleShrinkingIsDroppedAndGrowingKeepsItRound) {
  EngineCleanup cleanup;
  auto circle = [] {
    BezPath* p = BezPathNew();
    const double k = 4.0 / 3.0 * std::tan(std::numbers::pi / 8.0);
    BezPathMoveTo(p, 1, 0);
    BezPathCurveTo(p, 1, k, k, 1, 0, 1);
    BezPathCurveTo(p, -k, 1, -1, k, -1, 0);
    BezPathCurveTo(p, -1, -k, -k, -1, 0, -1);
    BezPathCurveTo(p, k, -1, 1, -k, 1, 0);
    return p;
  };
  BezPath* c = circle();
  ASSERT_EQ(BezContourOrientation(c->first), kBezCounterclockwise);
  EXPECT_EQ(BezPathOffsetOutline(c, 3, kBezJoinRound, 4, true)->contour_count, 0);
  BezPath* big = BezPathOffsetOutline(circle(), -3, kBezJoinRound, 4, true);
  ASSERT_EQ(big->contour_count, 1);
  EXPECT_LE(MaxDistanceFromCircle(big, {0, 0}, 4), 0.01);
}

TEST(BezStroke, LineOfLength10AndWidth2WithEachCap) {
  EngineCleanup cleanup;
  auto line = [] {
    BezPath* p = BezPathNew();
    BezPathMoveTo(p, 0, 0);
    BezPathLineTo(p, 10, 0);
    return p;
  };
  BezPath* butt = BezPathStrokeOutline(line(), 2, kBezJoinMiter, 4, kBezCapButt);
  ASSERT_EQ(butt->contour_count, 1);
  ExpectBox(butt->bounds, 0, -1, 10, 1);
  EXPECT_NEAR(std::fabs(PathArea(butt)), 20, 1e-9);
  EXPECT_TRUE(BezContourIsClosed(butt->first));
  BezPath* square = BezPathStrokeOutline(line(), 2, kBezJoinMiter, 4, kBezCapSquare);
  ExpectBox(square->bounds, -1, -1, 11, 1);
  EXPECT_NEAR(std::fabs(PathArea(square)), 24, 1e-9);
  BezPath* round = BezPathStrokeOutline(line(), 2, kBezJoinMiter, 4, kBezCapRound);
  ASSERT_EQ(round->contour_count, 1);
  int caps = 0;
  BezPoint previous = round->first->first->end;
  for (BezSegment* s = round->first->first->next; s != nullptr; previous = s->end, s = s->next) {
    if (s->c1 == s->end) continue;
    ++caps;
    EXPECT_NEAR(std::hypot(s->c1.x - previous.x, s->c1.y - previous.y), 4.0 / 3.0, 1e-6);
  }
  EXPECT_EQ(caps, 2);
}

TEST(BezStroke, ClosedSquareGivesSquares12And8OfOppositeDirections) {
  EngineCleanup cleanup;
  BezPath* r = BezPathStrokeOutline(Square(true), 2, kBezJoinMiter, 4, kBezCapButt);
  ASSERT_EQ(r->contour_count, 2);
  std::vector<BezContour*> c = ContoursOf(r);
  const bool first_is_outer = c[0]->bounds.min_x < c[1]->bounds.min_x;
  BezContour* outer = first_is_outer ? c[0] : c[1];
  BezContour* inner = first_is_outer ? c[1] : c[0];
  EXPECT_EQ(inner, c[0]);  // the inner outline is linked ahead of the outer one
  ExpectBox(outer->bounds, -1, -1, 11, 11);
  ExpectBox(inner->bounds, 1, 1, 9, 9);
  EXPECT_EQ(outer->segment_count, 5);
  EXPECT_EQ(inner->segment_count, 5);
  EXPECT_NEAR(std::fabs(ContourArea(outer)), 144, 1e-9);
  EXPECT_NEAR(std::fabs(ContourArea(inner)), 64, 1e-9);
  EXPECT_LT(ContourArea(outer) * ContourArea(inner), 0);
}

TEST(BezStroke, MiterLimitBelowOneIsRaisedToOne) {
  EngineCleanup cleanup;
  // A square corner's miter lies √2 half widths out: beyond a limit of 1, so it is beveled.
  BezPath* half = BezPathStrokeOutline(Square(true), 2, kBezJoinMiter, 0.5, kBezCapButt);
  BezPath* one = BezPathStrokeOutline(Square(true), 2, kBezJoinMiter, 1, kBezCapButt);
  EXPECT_EQ(WalkText(half), WalkText(one));
  EXPECT_NEAR(std::fabs(PathArea(one)), 142 - 64, 1e-9);
}

TEST(BezStroke, OpenContourOffsetIsAStrokeOnlyForPositiveDistances) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  BezPathMoveTo(p, 0, 0);
  BezPathLineTo(p, 10, 0);
  EXPECT_EQ(BezPathOffsetOutline(p, -1, kBezJoinMiter, 4, true)->contour_count, 0);
  BezPath* r = BezPathOffsetOutline(p, 1, kBezJoinMiter, 4, true);
  ASSERT_EQ(r->contour_count, 1);
  ExpectBox(r->bounds, -0.5, -0.5, 10.5, 0.5);  // width 1, square caps for miter joins
}

TEST(BezStroke, SmallLoopAgainstTheContourIsRemovedWhenShrinking) {
  EngineCleanup cleanup;
  // A clockwise square whose bottom edge makes a small counterclockwise loop through (5, 0).
  BezPath* p = BezPathNew();
  AddPolygon(p, {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {5, 0}, {4, -1}, {6, -1}, {5, 0}});
  BezContour* c = p->first;
  ASSERT_EQ(c->segment_count, 9);
  BezContourResolveLoops(p, c, kBezClockwise, 0.1, nullptr, true);
  EXPECT_EQ(p->contour_count, 1);
  EXPECT_EQ(c->segment_count, 6);
  ExpectBox(c->bounds, 0, 0, 10, 10);
  // Turning with the contour, the loop is kept as a contour of its own.
  BezPath* q = BezPathNew();
  AddPolygon(q, {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {5, 0}, {6, -1}, {4, -1}, {5, 0}});
  BezContourResolveLoops(q, q->first, kBezClockwise, 0.1, nullptr, true);
  EXPECT_EQ(q->contour_count, 2);
}

TEST(BezStroke, WrongTagFailsAfterMakingTheResult) {
  EngineCleanup cleanup;
  BezPath bogus{};
  EXPECT_EQ(FailureCodeOf([&] { BezPathStrokeOutline(&bogus, 2, 0, 4, 0); }), kBezErrBadPath);
  EXPECT_EQ(BezLivePathCount(), 1);
  EXPECT_EQ(FailureCodeOf([&] { BezPathForAllContours(&bogus); }), kBezErrBadPath);
}

}  // namespace
