/*
 * Checks the cubic curve routines of the geometry engine against values worked out by hand or by a
 * second route: splitting, searching for a point, boxes, line forms, loops, coincidence and
 * distance. The later tests build small paths and check what splitting, reversing and copying do
 * to their contours. Straight lines appear in two forms, one with a control on either end and one
 * with both controls on the end point, and several tests turn on which form is given. Where
 * neighbouring pieces must join, points are compared with no tolerance.
 */
#include "geometry/engine/bez_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "geometry/engine/bez_contour.h"
#include "geometry/engine/bez_distance.h"
#include "geometry/engine/bez_numerics.h"
#include "geometry/engine/bez_path.h"
#include "tests/geometry/engine_test_support.h"

namespace {

// EXPECT_EQ rather than EXPECT_NEAR: expected values have to be exact. A failure doesn't stop the
// test, so differences in several points are reported together.
void ExpectCurve(const BezCurve& k, BezCurve want) {
  EXPECT_EQ(k.p0, want.p0);
  EXPECT_EQ(k.p1, want.p1);
  EXPECT_EQ(k.p2, want.p2);
  EXPECT_EQ(k.p3, want.p3);
}

// With the controls on the ends, x(t) = 10(3t² - 2t³): the middle is at 5, but t = 0.25 gives
// 1.5625 instead of 2.5. This unevenness tells a linear split from a parametric one.
const BezCurve kStraight{{0, 0}, {0, 0}, {10, 0}, {10, 0}};

TEST(BezierSplit, StraightCurveSplitsLinearlyOrParametrically) {
  BezCurve l, r;
  // At 0.5 both splits land on x = 5, so only the 0.25 cases below can tell the two functions
  // apart.
  BezierSplitDouble(0.5, kStraight, &l, &r);
  ExpectCurve(l, {{0, 0}, {0, 0}, {5, 0}, {5, 0}});
  ExpectCurve(r, {{5, 0}, {5, 0}, {10, 0}, {10, 0}});
  BezierSplitParametric(0.5, kStraight, &l, &r);
  EXPECT_EQ(l.p3, (BezPoint{5, 0}));
  BezierSplitParametric(0.25, kStraight, &l, &r);
  // Plain repeated interpolation would leave the left piece's second control at 0.625. The
  // expected 1.5625 shows that both pieces are put back into the form with controls on their ends.
  ExpectCurve(l, {{0, 0}, {0, 0}, {1.5625, 0}, {1.5625, 0}});
  ExpectCurve(r, {{1.5625, 0}, {1.5625, 0}, {10, 0}, {10, 0}});
  BezierSplitDouble(0.25, kStraight, &l, &r);
  EXPECT_EQ(l.p3, (BezPoint{2.5, 0}));
}

TEST(BezierSplit, AtZeroGivesPointAndWholeCurve) {
  const BezCurve k{{0, 0}, {1, 3}, {5, 3}, {6, 0}};
  BezCurve l, r;
  BezierSplitDouble(0, k, &l, &r);
  ExpectCurve(l, {{0, 0}, {0, 0}, {0, 0}, {0, 0}});
  ExpectCurve(r, k);
}

TEST(BezierSplit, HalvesShareABitIdenticalPoint) {
  const BezCurve k{{0.1, 0.7}, {1.3, 3.1}, {5.9, 3.3}, {6.7, 0.3}};
  // 0.3 and 0.77 have no exact binary value, so rounding would show here if the two halves
  // computed their common point separately.
  for (double t : {0.5, 0.3, 0.77}) {
    BezCurve l, r;
    BezierSplitDouble(t, k, &l, &r);
    EXPECT_EQ(l.p3, r.p0);
    EXPECT_EQ(l.p0, k.p0);
    EXPECT_EQ(r.p3, k.p3);
  }
}

TEST(BezPointOnCurve, EndsNeverAndMiddleNarrowsSpan) {
  BezCurveSpan span = BezSpanOf(kStraight);
  // The start lies on the curve and is still refused: a hit on an end doesn't count.
  EXPECT_FALSE(BezPointOnCurve(&span, 0, 0, 0));
  span = BezSpanOf(kStraight);
  // The search narrows the span it is given, so the span is made anew before this call. At the
  // middle x moves 15 units per unit of t, so settling 0.0005 early shifts t by about 0.00003,
  // within the 1e-4 allowed below.
  ASSERT_TRUE(BezPointOnCurve(&span, 5, 0.0001, 0));
  // The low-side box allowance lets the search settle up to 0.0005 units early.
  EXPECT_NEAR((span.t0 + span.t1) / 2, 0.5, 1e-4);
  EXPECT_LT(span.t1 - span.t0, 1e-5);
}

TEST(BezPointOnCurve, BoxAllowanceIsSmallerOnTheLowSide) {
  const BezCurve vertical{{0, 0}, {0, 0}, {0, 10}, {0, 10}};
  BezCurveSpan span = BezSpanOf(vertical);
  EXPECT_FALSE(BezPointOnCurve(&span, -0.0006, 5, 0));
  span = BezSpanOf(vertical);
  EXPECT_TRUE(BezPointOnCurve(&span, 0.0006, 5, 0));
}

// The search from a whole curve answers as the search over its span does, with the same piece:
// points on it, just beside it on either side of the box allowance, near its ends and far off.
TEST(BezCurveFindPoint, AnswersAsTheSearchOverTheWholeSpan) {
  // The curve is symmetric about (50, 0), its point at t = 0.5, so (50, ±0.0004) lie just beside
  // its middle. (70, -20) is inside the box but off the curve, which passes (68.32, -22.68) at t =
  // 0.7.
  const BezCurve s_curve{{0, 0}, {40, 90}, {60, -90}, {100, 0}};
  const BezPoint points[] = {BezCurvePointAt(s_curve, 0.3),
                             BezCurvePointAt(s_curve, 0.77),
                             {50, 0.0004},
                             {50, -0.0004},
                             {50, 0.01},
                             {0.005, 0.001},
                             {100, 0.007},
                             {250, 3},
                             {-0.0006, 0},
                             {70, -20}};
  for (const BezPoint p : points) {
    BezCurveSpan span = BezSpanOf(s_curve);
    const bool on = BezPointOnCurve(&span, p.x, p.y, 0);
    BezCurveSpan piece{};
    EXPECT_EQ(BezCurveFindPoint(s_curve, p, &piece), on) << p.x << ", " << p.y;
    EXPECT_EQ(BezCurveHoldsPoint(s_curve, p), on) << p.x << ", " << p.y;
    // Pieces are compared only after a hit; what a failed search leaves in them is not laid down
    // here.
    if (!on) continue;
    EXPECT_EQ(piece.t0, span.t0);
    EXPECT_EQ(piece.t1, span.t1);
    ExpectCurve(piece.curve, span.curve);
  }
}

// The box of a curve and the meeting of two boxes, however they are computed, answer as the
// rules written out on single values do: the first of equal extremes, a NaN kept only where it
// comes first, zeros of either sign, and the differences compared with zero.
TEST(BezCurveBox, ChoosesAsTheScalarRules) {
  const double nan = std::nan("");
  const double inf = INFINITY;
  const double values[] = {0.0, -0.0, 1.5, -2.0, nan, inf, -inf, 1e300};
  // Compares bytes because == would take 0.0 and -0.0 as equal and a NaN as different from itself.
  auto same = [](double u, double v) { return std::memcmp(&u, &v, sizeof u) == 0; };
  for (const double a : values) {
    for (const double b : values) {
      for (const BezCurve& k : {BezCurve{{a, b}, {b, a}, {1.5, a}, {b, -0.0}},
                                BezCurve{{-0.0, a}, {a, 0.0}, {b, b}, {a, 1.5}}}) {
        const BezBox box = BezCurveBox(k);
        EXPECT_TRUE(same(box.min_x, BezLeastOf(k.p0.x, k.p1.x, k.p2.x, k.p3.x))) << a << " " << b;
        EXPECT_TRUE(same(box.min_y, BezLeastOf(k.p0.y, k.p1.y, k.p2.y, k.p3.y))) << a << " " << b;
        EXPECT_TRUE(same(box.max_x, BezGreatestOf(k.p0.x, k.p1.x, k.p2.x, k.p3.x)))
            << a << " " << b;
        EXPECT_TRUE(same(box.max_y, BezGreatestOf(k.p0.y, k.p1.y, k.p2.y, k.p3.y)))
            << a << " " << b;
      }
      const BezBox first{0.0, -1.0, 2.0, 1.0};
      for (const BezBox& second : {BezBox{a, b, 3.0, 3.0}, BezBox{-3.0, -3.0, a, b},
                                   BezBox{a, -3.0, 3.0, b}, BezBox{2.0, a, b, -1.0}}) {
        // A difference of exactly zero is not apart, so touching boxes meet. A comparison with NaN
        // is false, so a NaN bound can't separate the boxes either.
        const bool apart = first.min_x - second.max_x > 0.0 || second.min_x - first.max_x > 0.0 ||
                           first.min_y - second.max_y > 0.0 || second.min_y - first.max_y > 0.0;
        EXPECT_EQ(BezBoxesMeet(first, second), !apart) << a << " " << b;
      }
    }
  }
}

TEST(BezCurveNormalize, CanonicalLines) {
  BezCurve k = kStraight;
  BezCurveNormalize(&k);
  ExpectCurve(k, {{0, 0}, {10, 0}, {10, 0}, {10, 0}});
  // Controls 0.001 off the chord still count as a line, and their places at 3 and 7 are lost;
  // controls 1 unit off, as in the next case, keep the curve as it is.
  k = {{0, 0}, {3, 0.001}, {7, -0.001}, {10, 0}};
  BezCurveNormalize(&k);
  ExpectCurve(k, {{0, 0}, {10, 0}, {10, 0}, {10, 0}});
  k = {{0, 0}, {3, 1}, {7, 1}, {10, 0}};
  BezCurveNormalize(&k);
  ExpectCurve(k, {{0, 0}, {3, 1}, {7, 1}, {10, 0}});
  k = {{0, 0}, {0, 0}, {0, 0}, {10, 0}};  // both controls on the start
  BezCurveNormalize(&k);
  ExpectCurve(k, {{0, 0}, {10, 0}, {10, 0}, {10, 0}});
}

TEST(BezCurveStraighten, LineToWorkingForm) {
  BezCurve k{{0, 0}, {10, 0}, {10, 0}, {10, 0}};
  BezCurveStraighten(&k);
  ExpectCurve(k, kStraight);
}

TEST(BezCurveLoops, DetectionAndSplitParameter) {
  // Here x' = 30(1 - 2t)² and y' = 30(1 - 2t), so both vanish at t = 0.5: the loop has shrunk to a
  // cusp, and it still counts.
  EXPECT_TRUE(BezCurveHasLoop({{0, 0}, {10, 10}, {0, 10}, {10, 0}}));
  EXPECT_FALSE(BezCurveHasLoop({{0, 0}, {0, 10}, {10, 10}, {10, 0}}));
  EXPECT_FALSE(BezCurveHasLoop(kStraight));
  // The split falls on the cusp. The plain line below answers 0.5 too, so this value alone doesn't
  // prove that a loop exists.
  EXPECT_NEAR(BezCurveLoopSplit({{0, 0}, {10, 10}, {0, 10}, {10, 0}}), 0.5, 1e-9);
  // A uniformly parameterised line: constant speed, no stationary point inside.
  EXPECT_EQ(BezCurveLoopSplit({{0, 0}, {10.0 / 3, 0}, {20.0 / 3, 0}, {10, 0}}), 0.5);
}

// Probes can't simply compare equal parameters: at t = 0.5 the two forms of the line stand at x =
// 5 and x = 8.75.
TEST(BezCurvesCoincide, ReverseAndProbes) {
  const BezCurve k{{0, 0}, {1, 3}, {5, 3}, {6, 0}};
  EXPECT_TRUE(BezCurvesCoincide(k, k));
  EXPECT_TRUE(BezCurvesCoincide(k, BezCurveReversed(k)));
  // The same straight line in its two representations: controls far apart, the probes decide.
  EXPECT_TRUE(BezCurvesCoincide(kStraight, {{0, 0}, {10, 0}, {10, 0}, {10, 0}}));
  // Equal ends are not enough: at t = 0.5 the heights are 2.25 and 3.
  EXPECT_FALSE(BezCurvesCoincide(k, {{0, 0}, {1, 4}, {5, 4}, {6, 0}}));
  EXPECT_FALSE(BezCurvesCoincide(k, {{0, 0}, {1, 3}, {5, 3}, {6, 1}}));
}

TEST(BezCurvePointBack, PointsOfLinesAndCurves) {
  BezPoint q;
  // The distance of 2 has no effect on a stored line: the answer is not (8, 0).
  BezCurvePointBack({{0, 0}, {10, 0}, {10, 0}, {10, 0}}, 2, &q);
  EXPECT_EQ(q, (BezPoint{0, 0}));  // a stored line answers its start
  BezCurvePointBack({{0, 0}, {0, 5}, {10, 5}, {10, 0}}, 1, &q);
  EXPECT_NEAR(BezApproxDistance(q.x, q.y, 10, 0), 1.0, 0.1);
}

TEST(BezCurveProbePoints, LeftAndRightOfAStraightCurve) {
  BezCurve k = kStraight;
  BezPoint left, right;
  ASSERT_TRUE(BezCurveProbePoints(&k, &left, &right, 0.5, 1));
  EXPECT_EQ(left, (BezPoint{5, 1}));
  EXPECT_EQ(right, (BezPoint{5, -1}));
  // The curve is 0.5 long and the probe distance is 1: the call refuses, so callers must check the
  // result before using the points.
  BezCurve tiny{{0, 0}, {0, 0}, {0.5, 0}, {0.5, 0}};
  EXPECT_FALSE(BezCurveProbePoints(&tiny, &left, &right, 0.5, 1));
}

BezContour* OnlyContour(BezPath* p) {
  return p->first;
}

// Points a thousandth or less beside a curved edge, looked for within a reach forty times as
// far: the distance is measured to a tenth, not answered as zero. (The overlap removal
// probes the sides of an edge at half this distance to its nearest neighbour.)
TEST(BezCurveDistance, PointsBesideACurveAreMeasuredFromAFarReach) {
  const BezCurve arc{{407, 79}, {380, 58}, {377, 55}, {359, 45}};
  for (const double t : {0.2, 0.5, 0.7}) {
    for (const double offset : {1e-3, -1e-3, 2e-4}) {
      const BezPoint on = BezCurvePointAt(arc, t);
      // The direction comes from two points 1e-6 either side of t. Turned a quarter and scaled by
      // the offset, it places p on one side of the curve or the other by the offset's sign.
      BezPoint tangent = BezVecSub(BezCurvePointAt(arc, t + 1e-6), BezCurvePointAt(arc, t - 1e-6));
      BezVecNormalize(tangent);
      const BezPoint p = BezVecAdd(on, {tangent.y * offset, -tangent.x * offset});
      const double d = BezCurveDistance(arc, p, 0.04);
      // For an offset of 2e-4 the answer must lie between 1.8e-4 and 2.2e-4, so zero fails.
      EXPECT_NEAR(d, std::fabs(offset), std::fabs(offset) / 10) << t << " " << offset;
    }
  }
}

TEST(BezContourInsertSplit, WidthInterpolatesFromPredecessor) {
  EngineCleanup cleanup;
  for (double pred : {2.0, 0.0}) {
    BezPath* p = BezPathNew();
    BezPathSetWidth(p, pred);
    BezPathMoveTo(p, 0, 0);
    BezPathSetWidth(p, 4);
    BezPathLineTo(p, 10, 0);
    BezContour* c = OnlyContour(p);
    BezSegment* s = c->last;
    BezCurve l, r;
    BezierSplitDouble(0.25, BezSegmentCurve(c, s), &l, &r);
    BezContourInsertSplit(c, s, l, r, 0.25);
    EXPECT_EQ(c->segment_count, 3);
    // From width 2 to 4 at t = 0.25 gives 2 + 0.25 · 2 = 2.5. A predecessor of width 0 is not
    // interpolated, which would give 1; the new piece gets 0.
    EXPECT_EQ(s->width, pred == 0 ? 0.0 : 2.5);
    EXPECT_EQ(s->next->width, 4.0);
    EXPECT_EQ(c->last, s->next);
  }
}

TEST(BezContourSplitSegment, NearTheEndsNothingHappens) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  BezPathMoveTo(p, 0, 0);
  BezPathCurveTo(p, 0, 5, 10, 5, 10, 0);
  BezContour* c = OnlyContour(p);
  const BezCurve k = BezSegmentCurve(c, c->last);
  BezContourSplitSegment(c, k, c->last, 0.002);
  BezContourSplitSegment(c, k, c->last, 0.998);
  // The move counts as a segment, so 2 means the curve is still whole.
  EXPECT_EQ(c->segment_count, 2);
  BezContourSplitSegment(c, k, c->last, 0.5);
  EXPECT_EQ(c->segment_count, 3);
}

TEST(BezContourClosedDistinct, Cases) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  AddSquare(p, 0, 0, 10, true);
  EXPECT_TRUE(BezContourClosedDistinct(p->first));
  // The new contour is expected at p->first: were the square still there, the check below would
  // fail.
  AddPolygon(p, {{0, 0}, {10, 10}, {10, 0}, {0, 0}, {-10, -10}, {-10, 0}});
  EXPECT_FALSE(BezContourClosedDistinct(p->first));  // figure eight through (0, 0)
  BezPathMoveTo(p, 0, 0);
  BezPathLineTo(p, 5, 5);
  EXPECT_FALSE(BezContourClosedDistinct(p->first));
  EXPECT_FALSE(BezContourClosedDistinct(nullptr));
}

TEST(BezContourReverse, LineAndDoubleReversal) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  BezPathMoveTo(p, 0, 0);
  BezPathLineTo(p, 10, 0);
  BezContourReverse(p->first);
  EXPECT_EQ(WalkText(p), "M 10 0 L 0 0");

  BezPath* q = BezPathNew();
  BezPathMoveTo(q, 0, 0);
  BezPathCurveTo(q, 1, 4, 6, 5, 8, 1);
  BezPathLineTo(q, 9, -3);
  BezPathCurveTo(q, 5, -6, 2, -2, 0, 0);
  const std::string before = WalkText(q);
  BezContourReverse(q->first);
  // Reversal swaps each curve's controls as well as the order: the last curve, 5 -6 2 -2, now
  // comes first as 2 -2 5 -6.
  EXPECT_EQ(WalkText(q), "M 0 0 C 2 -2 5 -6 9 -3 L 8 1 C 6 5 1 4 0 0 Z");
  BezContourReverse(q->first);
  EXPECT_EQ(WalkText(q), before);
}

TEST(BezContourAppendTo, CopiesThroughConstructionRules) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  BezPathSetWidth(p, 2);
  AddSquare(p, 0, 0, 10, false);
  BezPath* q = BezPathNew();
  BezPathSetWidth(q, 7);
  BezContourAppendTo(q, p->first);
  EXPECT_EQ(WalkText(q), WalkText(p));
  // Copied segments keep their source width of 2, and the target's own pen width of 7 is still in
  // place afterwards.
  EXPECT_EQ(q->pen_width, 7.0);
  EXPECT_EQ(q->first->last->width, 2.0);
}

}  // namespace
