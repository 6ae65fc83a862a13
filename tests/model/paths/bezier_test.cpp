/*
 * Checks the cubic curve routines and the straightness, smoothness and flatness tests on small
 * shapes whose answers can be worked out by hand. Coordinates are written in plain units and
 * turned into 16.16 fixed point, so parameters run from 0 to 0x10000 and results are divided by
 * 65536 where only a near match is expected. One test instead draws many random curves and holds a
 * quick bounds test against the solved bounds.
 */
#include "model/paths/bezier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "model/paths/segment_predicates.h"
#include "path_test_support.h"

namespace {

BezierSegment Seg(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3) {
  return {{U(x0), U(y0)}, {U(x1), U(y1)}, {U(x2), U(y2)}, {U(x3), U(y3)}};
}

// The controls are unevenly spaced, so plain subdivision at one half would put l.c1 at (5, 5). The
// split must instead see that the segment is straight and set the controls on the ends of each
// half.
TEST(Bezier, SplitOfAStraightSegmentKeepsControlsOnTheEnds) {
  const BezierSegment s = Seg(0, 0, 10, 10, 20, 20, 40, 40);
  for (Fixed t : {0x4000, 0x8000, 0xC000}) {
    BezierSegment l, r;
    BezierSplit(s, t, l, r);
    EXPECT_EQ(l.c1, l.p0);
    EXPECT_EQ(l.c2, l.p3);
    EXPECT_EQ(r.c1, r.p0);
    EXPECT_EQ(r.c2, r.p3);
    EXPECT_EQ(l.p3, r.p0);
  }
}

TEST(Bezier, SplitHalfRoundsTowardMinusInfinity) {
  const BezierSegment s{{-1, 0}, {0, 0}, {U(3), U(3)}, {U(4), 0}};
  BezierSegment l, r;
  BezierSplitHalf(s, l, r);
  // The shift rounds down; a division by two would give 0 here.
  EXPECT_EQ(l.c1.x, -1);  // (-1 + 0) >> 1
  EXPECT_EQ(l.p3, r.p0);
  BezierSegment l2, r2;
  BezierSplit(Seg(0, 0, 0, 10, 10, 10, 10, 0), 0x8000, l2, r2);
  // At one half the weights are 1, 3, 3, 1 over 8: x = (30 + 10) / 8 = 5 and y = (30 + 30) / 8 =
  // 7.5.
  EXPECT_EQ(l2.p3, (FixedPoint{U(5), U(7.5)}));
}

TEST(Bezier, ExtremesWithoutInnerRootAreTheEnds) {
  BezierPoly p;
  BezierToPoly(Seg(0, 0, 1, 2, 2, 3, 3, 4), p);
  FixedPoint e1, e2;
  PolyExtremes(p, e1, e2);
  EXPECT_EQ(e1, (FixedPoint{0, 0}));
  EXPECT_EQ(e2, (FixedPoint{U(3), U(4)}));
}

// The curve's y is 120t(1 - t), which peaks at 30 when t is one half. A box drawn round the
// control points would reach 40.
TEST(Bezier, BoundsAreTight) {
  Rect r;
  BezierBounds(Seg(0, 0, 0, 40, 40, 40, 40, 0), r, nullptr);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, U(40));
  EXPECT_EQ(r.top, 0);
  EXPECT_NEAR(r.bottom / 65536.0, 30.0, 0.01);
}

// The test from the points alone never claims a curve lies within a box its solved bounds
// leave: curves whose ends sit on the box's edges and whose controls lie just past the
// margin or just short of it, at coordinates small and near the range where the polynomial
// would wrap, turning near their ends where the roundings of the evaluation tell most.
TEST(Bezier, BoundsWithinNeverClaimsWhatTheSolvedBoundsLeave) {
  // A fixed seed repeats the same draws on every run, so a failure can be reproduced.
  std::mt19937 random(7);
  int claimed = 0;
  for (const Fixed scale : {U(1), U(100), U(2000), U(9000)}) {
    for (const Fixed inset : {0, 1, U(4) - 1, U(4), U(4) + 1, U(4) + 3, U(20)}) {
      // The distribution below needs its lower limit no greater than its upper one, so scale 1
      // runs with the insets 0 and 1 only.
      if (2 * inset > scale) continue;
      std::uniform_int_distribution<Fixed> anywhere(-scale, scale), inside(inset, scale - inset),
          edge(0, 1);
      for (int i = 0; i < 4000; ++i) {
        const Rect box{-scale, -scale, scale, scale};
        auto end = [&] { return edge(random) != 0 ? scale : anywhere(random); };
        // The size lies between inset and scale - inset, so a control is at least inset away from
        // each side of the box.
        auto control = [&] { return (edge(random) != 0 ? 1 : -1) * inside(random); };
        const BezierSegment s{
            {end(), end()}, {control(), control()}, {control(), control()}, {end(), -scale}};
        // A refusal is no error, since the quick test may leave the question open; only its claims
        // are checked.
        if (!BezierBoundsWithin(s, box)) continue;
        ++claimed;
        Rect r;
        BezierBounds(s, r, nullptr);
        ASSERT_TRUE(r.left >= box.left && r.right <= box.right && r.top >= box.top &&
                    r.bottom <= box.bottom)
            << r.left << " " << r.top << " " << r.right << " " << r.bottom;
      }
    }
  }
  // Keeps the test from passing because nothing was claimed: 23 pairs of scale and inset give
  // 92,000 curves, of which more than 10,000 must be claimed.
  EXPECT_GT(claimed, 10000);
}

// Controls short of the margin, ends outside the box or coordinates whose polynomial could
// wrap leave the question open.
TEST(Bezier, BoundsWithinAnswersOnlyWhatThePointsShow) {
  const Rect box{U(-100), U(-100), U(100), U(100)};
  EXPECT_TRUE(BezierBoundsWithin(Seg(-100, 0, -50, 50, 50, 50, 100, 0), box));
  EXPECT_FALSE(BezierBoundsWithin(Seg(-100, 0, -50, 97, 50, 50, 100, 0), box));  // 3 inside
  EXPECT_FALSE(BezierBoundsWithin(Seg(-100, 0, -50, 50, 50, 50, 101, 0), box));  // an end outside
  const Rect wide{-0x7FFF0000, -0x7FFF0000, 0x7FFF0000, 0x7FFF0000};
  // The box holds all four points, so the refusal comes from the range: 3 × (30000 + 30000) =
  // 180000 units does not fit 16.16.
  EXPECT_FALSE(BezierBoundsWithin(Seg(-30000, 0, 30000, 0, -30000, 0, 30000, 0), wide));
}

TEST(Bezier, NearestParamFindsThePointAndSearchesBackWhenFar) {
  const BezierSegment s = Seg(0, 0, 0, 40, 40, 40, 40, 0);
  // The curve passes through (20, 30) at one half, straight below the point asked for.
  EXPECT_NEAR(BezierNearestParam(s, U(20), U(31)) / 65536.0, 0.5, 0.01);
  // Far away: the backward search from the end decides.
  EXPECT_GT(BezierNearestParam(s, U(100), U(-50)), 0xC000);
}

TEST(Bezier, QuadToCubicAndPolynomialForm) {
  BezierSegment c;
  QuadToCubicSegment(0, 0, U(30), U(60), U(60), 0, c);
  // Each control lies two thirds of the way from its end to the quadratic control: 2/3 of (30, 60)
  // is (20, 40).
  EXPECT_EQ(c.c1, (FixedPoint{U(20), U(40)}));
  EXPECT_EQ(c.c2, (FixedPoint{U(40), U(40)}));
  BezierPoly p;
  // The cubic term is zero here too (60 - 3 × 40 + 3 × 20 = 0), so the false result does not
  // depend on it; the evenly spaced line below gives true.
  EXPECT_FALSE(BezierToPoly(c, p));
  FixedPoint mid;
  PolyPointAt(p, 0x8000, mid);
  EXPECT_EQ(mid, (FixedPoint{U(30), U(30)}));
  EXPECT_TRUE(BezierToPolyFromCoords(0, 0, U(1), U(1), U(2), U(2), U(3), U(3), p));
  EXPECT_EQ(p.a, (FixedPoint{0, 0}));
}

TEST(Bezier, LeftmostPointOfABulge) {
  FixedPoint out[3];
  BezierLeftmostPoint(out, Seg(10, 0, -10, 10, -10, 20, 10, 30));
  // By symmetry the extreme is at one half: x = (10 - 30 - 30 + 10) / 8 = -5 and y = (30 + 60 +
  // 30) / 8 = 15. The other two results lie on either side of it in y.
  EXPECT_NEAR(out[0].x / 65536.0, -5.0, 0.01);
  EXPECT_NEAR(out[0].y / 65536.0, 15.0, 0.01);
  EXPECT_GT(out[1].y, out[0].y);
  EXPECT_LT(out[2].y, out[0].y);
}

TEST(Bezier, SharedEndsMeetButDoNotCross) {
  BezierSpan a{Seg(0, 0, 10, 10, 20, 10, 30, 0)};
  BezierSpan b{Seg(30, 0, 40, -10, 50, -10, 60, 0)};
  // BezierMeet narrows its spans in place, as the checks below show, so the crossing test gets
  // copies and the second call starts from whole curves.
  BezierSpan a2 = a, b2 = b;
  EXPECT_FALSE(BezierCrossing(a2, b2));
  ASSERT_TRUE(BezierMeet(a, b));
  EXPECT_EQ(a.t0, kFixedOne);
  EXPECT_EQ(a.t1, kFixedOne);
  EXPECT_EQ(b.t0, 0);
  EXPECT_EQ(b.t1, 0);
  EXPECT_EQ(a.seg.p0, (FixedPoint{U(30), 0}));
}

TEST(Bezier, CrossingCountTellsCrossingFromTouching) {
  CrossingWorkspace x{};
  x.current[0] = Seg(0, 0, 10, 10, 20, 20, 30, 30);
  x.current[1] = Seg(0, 30, 10, 20, 20, 10, 30, 0);
  // Each previous segment ends where its current one starts, giving the count the direction from
  // which the curve arrives.
  x.previous[0] = Seg(-10, -10, -10, -10, 0, 0, 0, 0);
  x.previous[1] = Seg(-10, 40, -10, 40, 0, 30, 0, 30);
  EXPECT_EQ(SegmentCrossingCount(x), 1);

  CrossingWorkspace touch{};
  touch.current[0] = Seg(0, 0, 10, 20, 20, 20, 30, 0);    // peaks at y = 15
  touch.current[1] = Seg(0, 30, 10, 10, 20, 10, 30, 30);  // dips to y = 15
  touch.previous[0] = Seg(-10, -10, -10, -10, 0, 0, 0, 0);
  touch.previous[1] = Seg(-10, 40, -10, 40, 0, 30, 0, 30);
  EXPECT_EQ(SegmentCrossingCount(touch), 0);

  CrossingWorkspace end{};
  end.current[0] = Seg(0, 0, 10, 0, 20, 0, 30, 0);
  end.current[1] = Seg(30, 10, 30, 5, 30, 2, 30, 0);  // reaches curve 1 at its end only
  end.previous[0] = Seg(-10, 0, -10, 0, 0, 0, 0, 0);
  end.previous[1] = Seg(30, 20, 30, 20, 30, 10, 30, 10);
  EXPECT_EQ(SegmentCrossingCount(end), 0);
}

TEST(SegmentPredicates, StraightnessBySlopes) {
  EXPECT_TRUE(TripleIsStraight(Seg(0, 0, 0, 0, 10, 5, 10, 5)));
  // The slopes agree all the same: -1 / -2, 5 / 10 and 1 / 2 are all one half.
  EXPECT_TRUE(TripleIsStraight(Seg(0, 0, -2, -1, 12, 6, 10, 5)));  // controls beyond the ends
  EXPECT_FALSE(TripleIsStraight(Seg(0, 0, 1, 1, 10, 5, 10, 5)));
  // A vertical line has no run in x to divide by, yet must count as straight.
  EXPECT_TRUE(TripleIsStraight(Seg(0, 0, 0, 3, 0, 7, 0, 10)));
  // A slope of 0.05 / 10 = 0.005 passes with this tolerance, while 5 / 10 = 0.5 below does not.
  EXPECT_TRUE(TripleIsNearlyStraight(Seg(0, 0, 10, 0.05, 20, -0.05, 100, 0), 655));
  EXPECT_FALSE(TripleIsNearlyStraight(Seg(0, 0, 10, 5, 20, -5, 100, 0), 655));
}

TEST(SegmentPredicates, SmoothWithinFiveDegrees) {
  auto at = [](double degrees) {
    const double r = degrees * 3.14159265358979 / 180;
    return FixedPoint{U(100 * std::cos(r)), U(100 * std::sin(r))};
  };
  // The incoming side runs along the x axis, so at(0) would go straight on and the angle is the
  // turn itself.
  const FixedPoint c{0, 0}, left{U(-100), 0};
  EXPECT_TRUE(TripleIsSmooth(left, c, at(4)));
  EXPECT_FALSE(TripleIsSmooth(left, c, at(6)));
}

TEST(SegmentPredicates, FlatNeedsAChordLongerThanASixteenth) {
  // The middle point lies on the chord, but 0x1000 is exactly a sixteenth of a unit, which is not
  // long enough.
  EXPECT_FALSE(TripleIsFlat({0, 0}, {0, 0x800}, {0, 0x1000}));
  EXPECT_TRUE(TripleIsFlat({0, 0}, {U(0.5), U(50)}, {0, U(100)}));
  EXPECT_FALSE(TripleIsFlat({0, 0}, {U(5), U(50)}, {0, U(100)}));
}

}  // namespace
