#include "geometry/engine/bez_intersect.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

namespace {

struct Halves {
  BezCurve a1, a2, b1, b2;
};

bool Intersect(BezCurve a, BezCurve b, Halves* h) {
  return BezierIntersect(&a, &b, &h->a1, &h->a2, &h->b1, &h->b2);
}

bool IsPoint(const BezCurve& k) {
  return k.p0 == k.p3;
}

// The curve moved by (dx, dy).
BezCurve Moved(BezCurve k, double dx, double dy) {
  for (BezPoint* p : {&k.p0, &k.p1, &k.p2, &k.p3}) *p = {p->x + dx, p->y + dy};
  return k;
}

TEST(BezierIntersect, CrossingDiagonals) {
  Halves h;
  ASSERT_TRUE(
      Intersect({{0, 0}, {0, 0}, {10, 10}, {10, 10}}, {{0, 10}, {0, 10}, {10, 0}, {10, 0}}, &h));
  const BezPoint p{5, 5};
  EXPECT_EQ(h.a1.p0, (BezPoint{0, 0}));
  EXPECT_EQ(h.a1.p1, (BezPoint{0, 0}));
  EXPECT_EQ(h.a1.p2, p);
  EXPECT_EQ(h.a1.p3, p);
  EXPECT_EQ(h.a2.p0, p);
  EXPECT_EQ(h.b1.p3, p);
  EXPECT_EQ(h.b2.p0, p);
  EXPECT_EQ(h.b2.p3, (BezPoint{10, 0}));
}

TEST(BezierIntersect, CurvesCrossAndHalvesMeetExactly) {
  Halves h;
  const BezCurve a{{0, 0}, {3, 10}, {7, 10}, {10, 0}};
  const BezCurve b{{0, 6}, {3, -2}, {7, -2}, {10, 6}};
  ASSERT_TRUE(Intersect(a, b, &h));
  EXPECT_EQ(h.a1.p3, h.a2.p0);
  EXPECT_EQ(h.a1.p3, h.b1.p3);
  EXPECT_EQ(h.b1.p3, h.b2.p0);
  EXPECT_EQ(h.a1.p0, a.p0);
  EXPECT_EQ(h.b2.p3, b.p3);
  EXPECT_FALSE(IsPoint(h.a1));
  EXPECT_FALSE(IsPoint(h.b2));
}

TEST(BezierIntersect, EndContactsAreNoCrossing) {
  Halves h;
  // An L corner.
  EXPECT_FALSE(
      Intersect({{0, 0}, {0, 0}, {10, 0}, {10, 0}}, {{10, 0}, {10, 0}, {10, 10}, {10, 10}}, &h));
  // Both starts equal, curves going apart.
  EXPECT_FALSE(
      Intersect({{0, 0}, {0, 0}, {10, 3}, {10, 3}}, {{0, 0}, {0, 0}, {10, -3}, {10, -3}}, &h));
  // Identical curves and a curve with its reverse.
  const BezCurve k{{0, 0}, {3, 10}, {7, 10}, {10, 0}};
  EXPECT_FALSE(Intersect(k, k, &h));
  EXPECT_FALSE(Intersect(k, {k.p3, k.p2, k.p1, k.p0}, &h));
}

TEST(BezierIntersect, TContactEndsExactlyAtTheTouchingEnd) {
  Halves h;
  const BezCurve a{{0, 0}, {0, 0}, {10, 0}, {10, 0}};
  const BezCurve b{{4, 5}, {4, 5}, {4, 0}, {4, 0}};
  ASSERT_TRUE(Intersect(a, b, &h));
  EXPECT_EQ(h.b1.p3, (BezPoint{4, 0}));
  EXPECT_TRUE(IsPoint(h.b2));
  EXPECT_EQ(h.a1.p3, (BezPoint{4, 0}));
  EXPECT_FALSE(IsPoint(h.a1));
  EXPECT_FALSE(IsPoint(h.a2));
}

TEST(BezierIntersect, BoxesApartOrTouching) {
  Halves h;
  EXPECT_FALSE(Intersect({{0, 0}, {0, 0}, {1, 1}, {1, 1}},
                         {{1 + 1e-9, 0}, {1 + 1e-9, 0}, {2, 1}, {2, 1}}, &h));
  // Boxes that touch exactly are searched: B's end lies on A's side x = 1.
  EXPECT_TRUE(Intersect({{1, -1}, {1, -1}, {1, 1}, {1, 1}}, {{2, 0}, {2, 0}, {1, 0}, {1, 0}}, &h));
  EXPECT_TRUE(Intersect({{0, 0}, {0, 0}, {2, 2}, {2, 2}}, {{1, 0}, {1, 0}, {1, 3}, {1, 3}}, &h));
}

TEST(BezierIntersect, CommonPointSnapsToTheGrid) {
  Halves h;
  // Lines crossing at (3.0009, 1.0004).
  const BezPoint c{3.0009, 1.0004};
  const BezCurve a{{c.x - 2, c.y - 1}, {c.x - 2, c.y - 1}, {c.x + 2, c.y + 1}, {c.x + 2, c.y + 1}};
  const BezCurve b{{c.x - 1, c.y + 2}, {c.x - 1, c.y + 2}, {c.x + 1, c.y - 2}, {c.x + 1, c.y - 2}};
  ASSERT_TRUE(Intersect(a, b, &h));
  EXPECT_NEAR(h.a1.p3.x, 3.0, 1e-12);
  EXPECT_NEAR(h.a1.p3.y, 1.0, 1e-12);
}

TEST(BezIntersectNewton, ConvergesOnCrossingLines) {
  const BezCoefficients a = BezCurveCoefficients({{0, 0}, {0, 0}, {10, 10}, {10, 10}});
  const BezCoefficients b = BezCurveCoefficients({{0, 10}, {0, 10}, {10, 0}, {10, 0}});
  double s = 0.5, u = 0.5;
  ASSERT_TRUE(BezIntersectNewton(a, b, &s, &u));
  EXPECT_NEAR(s, 0.5, 1e-9);
  EXPECT_NEAR(u, 0.5, 1e-9);
  // Parallel lines: the determinant test stops it.
  const BezCoefficients c = BezCurveCoefficients({{0, 1}, {0, 1}, {10, 11}, {10, 11}});
  s = u = 0.5;
  EXPECT_FALSE(BezIntersectNewton(a, c, &s, &u));
}

TEST(BezierIntersect, CrossingJustPastTheEndIsRetriedInside) {
  Halves h;
  // B ends 0.0001 of its length short of A: the first Newton run finds u slightly above 1.
  const BezCurve a{{0, 0}, {0, 0}, {10, 0}, {10, 0}};
  const BezCurve b{{5, 5}, {5, 5}, {5, -0.0005}, {5, -0.0005}};
  ASSERT_TRUE(Intersect(a, b, &h));
  EXPECT_NEAR(h.a1.p3.x, 5.0, 1e-9);
}

TEST(BezierIntersect, NearlyParallelCurvesStayBounded) {
  Halves h;
  const BezCurve a{{0, 0}, {300, 500}, {700, 500}, {1000, 0}};
  const BezCurve b{{0, 0.0005}, {300, 500.0005}, {700, 500.0005}, {1000, 0.0005}};
  const auto start = std::chrono::steady_clock::now();
  Intersect(a, b, &h);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 30.0) << "a runaway subdivision, not a speed goal (those are benchmarks)";
}

TEST(BezierIntersect, ShallowCrossingOfAShiftedCopyIsFound) {
  Halves h;
  const BezCurve a{{0, 0}, {300, 500}, {700, 500}, {1000, 0}};
  // The copy shifted by (0.05, 0.03) crosses the original where the tangent has slope 0.6.
  const BezCurve b = Moved(a, 0.05, 0.03);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(Intersect(a, b, &h));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 30.0) << "a runaway subdivision, not a speed goal (those are benchmarks)";
  // The crossing lies where A's slope is 0.6: dy/dx of A at s, with A(s) the common point.
  const BezPoint p = h.a1.p3;
  EXPECT_GT(p.x, 100);
  EXPECT_LT(p.x, 500);
  EXPECT_EQ(p, h.b1.p3);
}

// A quarter-round curve of a glyph and its copy moved by (0.03, 0.02): they cross at a very
// shallow angle where the tangent's slope is 2/3, with the copy 0.036 away along most of the
// curve. Pieces of the two are told apart by the bands that hold their control points long
// before the pieces are flat, so the search reaches the crossing within its bounds.
TEST(BezierIntersect, ShallowCrossingOfACopyMovedByHundredthsIsFound) {
  Halves h;
  const BezCurve a{{119, 273}, {119, 483}, {301, 664}, {512, 664}};
  const BezCurve b = Moved(a, 0.03, 0.02);
  ASSERT_TRUE(Intersect(a, b, &h));
  const BezPoint p = h.a1.p3;
  EXPECT_EQ(p, h.b1.p3);
  EXPECT_GT(p.y, 500);
  EXPECT_LT(p.x, 512);
}

// A long gently bending curve and its copy moved by (0.03, 0.02) cross at an angle of about
// 1/20000 where the tangent's slope is 2/3; for some 50 units around that point the two are
// less than a thousandth apart, too many pieces for the search by halving. The crossing is
// found where one passes from one side of the other to the other side.
TEST(BezierIntersect, CrossingOfTwinsAlmostParallelOverALongStretchIsFound) {
  Halves h;
  const BezCurve a{{337, 385}, {467, 431}, {584, 512}, {674, 621}};
  const BezCurve b = Moved(a, 0.03, 0.02);
  ASSERT_TRUE(Intersect(a, b, &h));
  const BezPoint p = h.a1.p3;
  EXPECT_EQ(p, h.b1.p3);
  // The tangent of A has slope 2/3 at s = 0.46: the common point lies near A(0.46).
  const BezPoint near = BezCurvePointAt(a, 0.46);
  EXPECT_NEAR(p.x, near.x, 2.0);
  EXPECT_NEAR(p.y, near.y, 2.0);
}

TEST(BezCurvesOnlyTouch, SharedEndTurningAway) {
  EXPECT_TRUE(BezCurvesOnlyTouch({{0, 0}, {0, 0}, {10, 0}, {10, 0}},
                                 {{10, 0}, {10, 0}, {10, 10}, {10, 10}}));
  EXPECT_FALSE(
      BezCurvesOnlyTouch({{0, 0}, {0, 0}, {10, 0}, {10, 0}}, {{20, 0}, {20, 0}, {30, 0}, {30, 0}}));
}

}  // namespace
