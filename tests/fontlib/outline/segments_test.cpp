#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

#include "fontlib/outline/segments.h"
#include "tests/fontlib/outline/curve_builder.h"

namespace fontlib {
namespace {

bool Same(const CURVE& a, const CURVE& b) {
  return a.p0.IsEqual(b.p0) && a.p1.IsEqual(b.p1) && a.p2.IsEqual(b.p2) && a.p3.IsEqual(b.p3);
}

TEST(Vector, XAtY) {
  int32_t x = 0;
  VECTOR flat(POINT(3, 10), POINT(50, 10));
  EXPECT_EQ(flat.XAtY(10, &x), 1);  // an end's height answers that end even when level
  EXPECT_EQ(x, 3);
  EXPECT_EQ(flat.XAtY(11, &x), 0);
  VECTOR slope(POINT(0, 0), POINT(10, 4));
  EXPECT_EQ(slope.XAtY(1, &x), 1);
  EXPECT_EQ(x, 2);  // 2.5 rounds down
  EXPECT_EQ(slope.XAtY(5, &x), 0);
  EXPECT_EQ(VECTOR(POINT(10, 4), POINT(0, 0)).XAtY(3, &x), 1);
  EXPECT_EQ(x, 7);  // 7.5 from the lower end, rounded down
}

TEST(Vector, RelativePositionAndPointAt) {
  VECTOR v(POINT(0, 0), POINT(10, 0));
  EXPECT_DOUBLE_EQ(v.RelativePosition(DPOINT(5, 0)), 0.5);
  EXPECT_DOUBLE_EQ(VECTOR().RelativePosition(DPOINT(5, 0)), 0);
  EXPECT_TRUE(v.GridPointAt(0.25).IsEqual(POINT(2, 0)));
  EXPECT_TRUE(v.Box().max.IsEqual(POINT(10, 0)));
}

TEST(Vector, HitTestNeedsAStrictlyInnerProjection) {
  VECTOR v(POINT(0, 0), POINT(100, 0));
  HITQUERY q;
  q.Init(POINT(50, 3), 3);
  EXPECT_EQ(v.HitTest(q), 1);  // the tolerance itself counts
  EXPECT_DOUBLE_EQ(q.t, 0.5);
  EXPECT_DOUBLE_EQ(q.distanceSquared, 9);
  q.Init(POINT(50, 4), 3);
  EXPECT_EQ(v.HitTest(q), 0);
  q.Init(POINT(100, 0), 3);
  EXPECT_EQ(v.HitTest(q), 0);  // on the end point, distance 0, still a miss
  EXPECT_EQ(q.tests, 1);
}

TEST(Shortspline, PartsAndConversions) {
  SHORTSPLINE s(POINT(0, 0), POINT(100, 100), POINT(200, 0));
  SHORTSPLINE before = s.PartBefore(0.5);
  EXPECT_TRUE(before.p1.IsEqual(POINT(50, 50)));
  EXPECT_TRUE(before.p2.IsEqual(POINT(100, 50)));
  SHORTSPLINE after = s.PartAfter(0.5);
  EXPECT_TRUE(after.p0.IsEqual(POINT(100, 50)));
  EXPECT_TRUE(after.p1.IsEqual(POINT(150, 50)));
  SHORTSPLINE middle = s.Part(0.75, 0.25);  // backwards
  EXPECT_TRUE(middle.p0.IsEqual(s.GridPointAt(0.75)));
  EXPECT_TRUE(middle.p2.IsEqual(s.GridPointAt(0.25)));
  EXPECT_TRUE(middle.p1.IsEqual(POINT(100, 62)));  // the exact control is (100, 62.5)
  CURVE c = SHORTSPLINE(POINT(0, 0), POINT(10, -10), POINT(21, 0)).ToCurve();
  EXPECT_TRUE(c.p1.IsEqual(POINT(6, -6)));  // divisions by 3 truncate toward zero
  EXPECT_TRUE(c.p2.IsEqual(POINT(13, -6)));
  EXPECT_TRUE(SHORTSPLINE(POINT(-3, 3), POINT(5, 0), POINT(0, 0)).Halved().p0.IsEqual(POINT(-1, 1)));
}

TEST(Curve, PartsAtTheEndsAndEqualParameters) {
  CURVE c = C(0, 0, 0, 55, 45, 100, 100, 100);
  EXPECT_TRUE(Same(c.PartBefore(0), C(0, 0, 0, 0, 0, 0, 0, 0)));
  EXPECT_TRUE(Same(c.PartAfter(1), C(100, 100, 100, 100, 100, 100, 100, 100)));
  POINT g = c.GridPointAt(0.3);
  EXPECT_TRUE(Same(c.Part(0.3, 0.3), CURVE(g, g, g, g)));
  // The halves meet at the grid point of the middle and keep the outer points.
  CURVE first = c.PartBefore(0.5), second = c.PartAfter(0.5);
  EXPECT_TRUE(first.p3.IsEqual(c.GridPointAt(0.5)));
  EXPECT_TRUE(second.p0.IsEqual(first.p3));
  EXPECT_TRUE(first.p1.IsEqual(POINT(0, 27)));  // (0, 27.5), halves down
}

TEST(Curve, PartAgreesWithBeforeAndAfter) {
  CURVE c = C(0, 0, 300, 1000, 700, -1000, 1000, 0);
  CURVE a = c.Part(0, 0.4);
  CURVE b = c.PartBefore(0.4);
  EXPECT_TRUE(a.p0.IsEqual(b.p0));
  EXPECT_TRUE(a.p3.IsEqual(b.p3));
  EXPECT_LE(std::abs(a.p1.x - b.p1.x), 1);
  EXPECT_LE(std::abs(a.p2.y - b.p2.y), 1);
  CURVE back = c.Part(0.6, 0.2);  // runs backwards
  EXPECT_TRUE(back.p0.IsEqual(c.GridPointAt(0.6)));
  EXPECT_TRUE(back.p3.IsEqual(c.GridPointAt(0.2)));
}

TEST(Curve, ExactBounds) {
  CURVE c = C(0, 0, 0, 100, 100, 100, 100, 0);  // top at y = 75
  IBOX b = c.Bounds();
  EXPECT_EQ(b.min.x, 0);
  EXPECT_EQ(b.max.x, 100);
  EXPECT_EQ(b.min.y, 0);
  EXPECT_EQ(b.max.y, 75);
  CURVE s = C(0, 0, 150, 10, -150, 20, 50, 30);  // dips to x = -21.3 near t = 0.73
  IBOX sb = s.Bounds();
  EXPECT_EQ(sb.min.x, -22);  // floor of the extreme
  EXPECT_EQ(sb.max.x, 50);
  for (int i = 0; i <= 100; ++i) EXPECT_TRUE(sb.ContainsPoint(s.GridPointAt(i / 100.0))) << i;
}

TEST(Curve, LengthBySimpson) {
  EXPECT_NEAR(C(0, 0, 10, 0, 20, 0, 30, 0).Length(3), 30, 1e-9);  // 4 intervals
  double quarter = C(0, 0, 0, 552, 448, 1000, 1000, 1000).Length(20);
  EXPECT_NEAR(quarter, 1000 * M_PI / 2, 2.0);
}

TEST(Curve, InflectionCoefficients) {
  QUADCOEFFS k = C(0, 0, 10, 0, 20, 0, 30, 0).InflectionCoefficients();
  EXPECT_EQ(k.a, 0);
  EXPECT_EQ(k.b, 0);
  EXPECT_EQ(k.c, 0);
  EXPECT_EQ(k.IsZero(), 1);
  k = C(0, 0, 100, 100, 0, 100, 100, 0).InflectionCoefficients();
  // D = (100, 100), S = (-200, -100), T = (400, 0)
  EXPECT_EQ(k.a, 0 * -200 - (-100) * 400);
  EXPECT_EQ(k.b, 400 * 100 - 0 * 100);
  EXPECT_EQ(k.c, 100 * -100 - 100 * -200);
  EXPECT_EQ(k.IsZero(), 0);
}

TEST(Curve, ExactPartIsUnroundedAndMatchesTheCurve) {
  const CURVE c = C(0, 0, 10, 30, 40, 30, 50, 1);
  const DCURVE whole = c.ExactPart(0, 1);
  EXPECT_EQ(whole.p1.x, 10.0);
  EXPECT_EQ(whole.p2.y, 30.0);
  const DCURVE half = c.ExactPart(0, 0.5);
  EXPECT_EQ(half.p0.x, 0.0);
  EXPECT_EQ(half.p1.x, 5.0);  // (p0 + p1) / 2
  EXPECT_EQ(half.p1.y, 15.0);
  EXPECT_EQ(half.p2.y, 22.5);  // unrounded
  EXPECT_DOUBLE_EQ(half.p3.y, c.PointAt(0.5).y);
  const DCURVE empty;
  EXPECT_EQ(empty.p3.x, 0.0);
  EXPECT_EQ(empty.p0.y, 0.0);
}

TEST(Curve, IsStraight) {
  struct Case {
    CURVE c;
    int straight;
  } cases[] = {
      {C(0, 0, 10, 0, 20, 0, 30, 0), 1},
      {C(0, 0, 10, 1, 20, 2, 30, 3), 1},
      {C(0, 0, 10, 0, 20, 1, 30, 1), 0},    // both handles level on a chord that is not
      {C(0, 0, 10, 0, 67, 2, 100, 3), 0},   // exactly one handle level
      {C(0, 0, 10, 5, 20, 5, 30, 0), 0},    // handles off the chord
      {C(5, 5, 0, 9, 9, 0, 5, 5), 0},       // closed on itself
      {C(0, 0, 1, 10, 2, 20, 3, 30), 1},    // the vertical counterpart
  };
  for (const auto& k : cases) EXPECT_EQ(k.c.IsStraight(), k.straight) << k.c.p2.x << "," << k.c.p2.y;
}

// The straightness test as the chord test alone decides it, without the early answer for
// controls far off the chord line.
int ChordTestIsStraight(const CURVE& c) {
  if (c.p0.IsEqual(c.p3)) return 0;
  VECTOR chord(c.p0.Scale(2), c.p3.Scale(2));
  HITQUERY query;
  query.Init(c.p1.Scale(2), 1);
  if (!chord.HitTest(query)) return 0;
  query.Init(c.p2.Scale(2), 1);
  if (!chord.HitTest(query)) return 0;
  int64_t dx = std::llabs(int64_t(c.p3.x) - c.p0.x), dy = std::llabs(int64_t(c.p3.y) - c.p0.y);
  if (dx > dy) {
    if (c.p1.y == c.p0.y && c.p2.y == c.p3.y) return c.p0.y == c.p3.y;
    return c.p1.y != c.p0.y && c.p2.y != c.p3.y;
  }
  if (c.p1.x == c.p0.x && c.p2.x == c.p3.x) return c.p0.x == c.p3.x;
  return c.p1.x != c.p0.x && c.p2.x != c.p3.x;
}

// Controls from on the chord to a few units off it, before, along and beyond it, on short
// and long chords and on coordinates too large for the early answer: the answer is the
// chord test's every time.
TEST(Curve, IsStraightAnswersAsTheChordTest) {
  std::mt19937 random(20261215);
  size_t straight = 0, total = 0;
  for (int32_t range : {40, 3000, 30000, 1 << 22}) {
    std::uniform_int_distribution<int32_t> coordinate(-range, range);
    std::uniform_real_distribution<double> along(-0.3, 1.3), off(-7.0, 7.0);
    for (int n = 0; n < 20000; ++n) {
      const POINT p0(coordinate(random), coordinate(random)), p3(coordinate(random), coordinate(random));
      const double dx = p3.x - p0.x, dy = p3.y - p0.y, length = std::hypot(dx, dy);
      if (length == 0) continue;
      auto control = [&]() {
        const double t = along(random), e = off(random) * (n % 4 == 0 ? 0.1 : 1.0);
        return POINT(static_cast<int32_t>(std::lround(p0.x + t * dx - e * dy / length)),
                     static_cast<int32_t>(std::lround(p0.y + t * dy + e * dx / length)));
      };
      const CURVE c(p0, control(), control(), p3);
      const int expected = ChordTestIsStraight(c);
      ASSERT_EQ(c.IsStraight(), expected) << c.p0.x << "," << c.p0.y << " " << c.p1.x << "," << c.p1.y << " " << c.p2.x
                                          << "," << c.p2.y << " " << c.p3.x << "," << c.p3.y;
      straight += expected;
      ++total;
    }
  }
  EXPECT_GT(straight, 2000u);
  EXPECT_LT(straight, total / 2);
}

TEST(Vector, IntersectIncludesEndsAndRejectsParallels) {
  VECTOR a(POINT(0, 0), POINT(10, 10));
  DPOINT x;
  double t = -1;
  EXPECT_EQ(a.Intersect(VECTOR(POINT(0, 10), POINT(10, 0)), &x, &t), 1);
  EXPECT_DOUBLE_EQ(x.x, 5);
  EXPECT_DOUBLE_EQ(t, 0.5);
  EXPECT_EQ(a.Intersect(VECTOR(POINT(10, 10), POINT(20, 0)), &x, &t), 1);  // meet at an end
  EXPECT_DOUBLE_EQ(t, 1);
  EXPECT_EQ(a.Intersect(VECTOR(POINT(2, 2), POINT(20, 20)), &x, &t), 0);   // on one line
  EXPECT_EQ(a.Intersect(VECTOR(POINT(20, 0), POINT(30, 10)), &x, &t), 0);  // boxes apart
  // Coordinates far beyond 16 bits (doubled outlines) do not overflow.
  VECTOR big(POINT(-2000000, -2000000), POINT(2000000, 2000000));
  EXPECT_EQ(big.Intersect(VECTOR(POINT(-2000000, 2000000), POINT(2000000, -2000000)), &x, &t), 1);
  EXPECT_DOUBLE_EQ(x.x, 0);
}

}  // namespace
}  // namespace fontlib
