/*
 * Pins down the exact arithmetic of the numeric helpers, the integer and double points, and the
 * 16-bit and 32-bit boxes. Most cases sit on an edge: halves in rounding, wraparound at 16 or 32
 * bits, empty boxes, and values lying on a border. Outline results depend on these conventions
 * down to the unit, so a change that shifts a tie or an inclusive bound shows up here. The tests
 * share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "fontlib/outline/points.h"

namespace fontlib {
namespace {

// The expected values follow ceil(x - 0.5): 2.5 gives ceil(2.0) = 2, -0.5 gives ceil(-1.0) = -1
// and 2.51 gives ceil(2.01) = 3. Rounding halves away from zero, as std::round does, would fail on
// 0.5.
TEST(Numeric, RoundNearestSendsHalvesDown) {
  struct Case {
    double in, out;
  } cases[] = {{0.5, 0}, {1.5, 1}, {2.5, 2}, {-0.5, -1}, {-2.5, -3}, {2.51, 3}, {-1.49, -1}, {1e-9, 0}};
  for (auto c : cases) EXPECT_EQ(RoundNearest(c.in), c.out) << c.in;
}

TEST(Numeric, ScalarHelpers) {
  // +32768 does not fit in 16 bits, so the smallest value comes back unchanged and callers can
  // still see a negative result.
  EXPECT_EQ(ShortAbs(-32768), -32768);
  EXPECT_EQ(ShortAbs(-5), 5);
  EXPECT_EQ(IntAbs(-7), 7);
  EXPECT_EQ(ByteSwap32(0x11223344u), 0x44332211u);
  uint32_t set[2] = {0, 4};
  // A null set answers 1, as if the bit were present. In a real set, bit 34 is bit 2 of word 1,
  // and 1 << 2 is the 4 stored there.
  EXPECT_EQ(BitTest(nullptr, 77), 1);
  EXPECT_EQ(BitTest(set, 34), 1);
  EXPECT_EQ(BitTest(set, 35), 0);
  EXPECT_EQ(MinDouble(1, 2), 1);
  EXPECT_EQ(MaxDouble(1, 2), 2);
  EXPECT_EQ(Sign(-4), -1);
  // Out-of-range values saturate and NaN becomes 0; a plain cast would be undefined behaviour for
  // both.
  EXPECT_EQ(DoubleToInt32(1e300), INT32_MAX);
  EXPECT_EQ(DoubleToInt32(std::nan("")), 0);
}

TEST(Numeric, QuadraticRoots) {
  double r[2];
  ASSERT_EQ(QuadraticRoots(1, -3, 2, r), 2);
  EXPECT_DOUBLE_EQ(r[0], 1);
  EXPECT_DOUBLE_EQ(r[1], 2);
  ASSERT_EQ(QuadraticRoots(1, -2, 1, r), 1);  // double root once
  EXPECT_DOUBLE_EQ(r[0], 1);
  EXPECT_EQ(QuadraticRoots(1, 0, 1, r), 0);
  // With a = 0 the equation is linear: 2x - 1 = 0 gives the single root 0.5. With b = 0 as well
  // there is nothing to solve, and the count is 0.
  ASSERT_EQ(QuadraticRoots(0, 2, -1, r), 1);
  EXPECT_DOUBLE_EQ(r[0], 0.5);
  EXPECT_EQ(QuadraticRoots(0, 0, 1, r), 0);
  ASSERT_EQ(QuadraticRootsInUnitInterval(4, -4, 0.75, r), 2);  // 0.25 and 0.75
  // The roots are 1 and 2. Only 1 is kept, which shows that the upper end of the interval is
  // included.
  ASSERT_EQ(QuadraticRootsInUnitInterval(1, -3, 2, r), 1);
  EXPECT_DOUBLE_EQ(r[0], 1);
}

TEST(Points, ShortPointConversionsWrapTo16Bits) {
  // 70000 - 65536 = 4464: the conversion keeps the low 16 bits and does not clamp.
  EXPECT_TRUE(SHORTPOINT::FromPoint(POINT(70000, -1)).IsEqual(SHORTPOINT(4464, -1)));
  EXPECT_TRUE(SHORTPOINT(32767, 0).Sum(SHORTPOINT(1, 0)).IsEqual(SHORTPOINT(-32768, 0)));
  // ScaleRound sends the halves down, so 1.5 becomes 1 and -1.5 becomes -2, while Divide truncates
  // toward zero, so -3.5 becomes -3. The two are not interchangeable for negative coordinates.
  EXPECT_TRUE(POINT(3, -3).ScaleRound(0.5).IsEqual(POINT(1, -2)));
  EXPECT_TRUE(POINT(7, -7).Divide(2).IsEqual(POINT(3, -3)));
  EXPECT_EQ(POINT::Cross(POINT(1, 0), POINT(0, 1)), 1);
  EXPECT_TRUE(POINT::FromDouble(DPOINT(2.5, -2.5)).IsEqual(POINT(2, -3)));
  EXPECT_TRUE(POINT(5, 9).IsPair(9, 5));
  // 2097152 is 2^21, the first magnitude that counts as too large.
  EXPECT_TRUE(POINT(2097152, 0).IsTooLarge());
  EXPECT_FALSE(POINT(2097151, -2097151).IsTooLarge());
}

TEST(Points, ShortPointGeometry) {
  DPOINT u = SHORTPOINT(3, 4).UnitVector();
  EXPECT_DOUBLE_EQ(u.x, 0.6);
  EXPECT_DOUBLE_EQ(u.y, 0.8);
  EXPECT_TRUE(SHORTPOINT(0, 0).UnitVector().IsEqual(DPOINT()));
  // Opposite directions count as parallel too; what matters is the deviation, 1 in 20 here against
  // 5 in 20 below.
  EXPECT_TRUE(SHORTPOINT::IsNearlyParallel(SHORTPOINT(10, 0), SHORTPOINT(-20, 1)));
  EXPECT_FALSE(SHORTPOINT::IsNearlyParallel(SHORTPOINT(10, 0), SHORTPOINT(20, 5)));
  EXPECT_TRUE(SHORTPOINT(10, 10).ScaleAbout(DPOINT(0.5, 2), DPOINT(0, 0)).IsEqual(SHORTPOINT(5, 20)));
  // x moves by 0.25 * y: 10 + 2.5 = 12.5, which ends as 12.
  EXPECT_TRUE(SHORTPOINT(10, 10).SkewAbout(DPOINT(0.25, 0), DPOINT(0, 0)).IsEqual(SHORTPOINT(12, 10)));
  // A quarter turn about (0, 0): sin 1, cos 0.
  EXPECT_TRUE(SHORTPOINT(10, 0).RotateAbout(DPOINT(1, 0), DPOINT(0, 0)).IsEqual(SHORTPOINT(0, 10)));
}

TEST(Boxes, EmptyBoxesAndUnion) {
  BOX empty;
  EXPECT_TRUE(empty.IsEmpty());
  BOX b(10, 20, 30, 40);
  BOX u;
  u.Union(b);
  EXPECT_TRUE(u.min.IsEqual(SHORTPOINT(10, 20)));
  EXPECT_TRUE(u.max.IsEqual(SHORTPOINT(30, 40)));
  BOX e2;
  e2.Union(BOX());
  EXPECT_TRUE(e2.IsEmpty());
  BOX c;
  // The corners may come in any order; each axis is sorted on its own, so min takes x from the
  // second corner and y from the first.
  c.SetCorners(30, 5, 10, 50);
  EXPECT_TRUE(c.min.IsEqual(SHORTPOINT(10, 5)));
  EXPECT_TRUE(c.max.IsEqual(SHORTPOINT(30, 50)));
  BOX moved = empty;
  moved.Offset(5, 5);
  // An empty box ignores Offset. Adding 5 to 32767 would wrap to a negative coordinate and the box
  // would no longer read as empty.
  EXPECT_TRUE(moved.min.IsEqual(SHORTPOINT(32767, 32767)));
  c.Offset(1, -1);
  EXPECT_TRUE(c.min.IsEqual(SHORTPOINT(11, 4)));
  MARKEDPOINT mp;
  EXPECT_EQ(mp.flags, 0xFF);
  EXPECT_EQ(mp.x, 32767);
}

TEST(Boxes, IntegerBoxes) {
  IBOX e;
  EXPECT_TRUE(e.IsEmpty());
  e.Extend(POINT(5, -5));
  EXPECT_TRUE(e.min.IsEqual(POINT(5, -5)));
  EXPECT_TRUE(e.max.IsEqual(POINT(5, -5)));
  IBOX a(0, 0, 10, 10), b(20, 20, 30, 30);
  // Disjoint boxes give the empty box, with min at the largest value and max at the lowest, so
  // that a later Extend takes over both corners.
  IBOX none = a.Intersection(b);
  EXPECT_TRUE(none.min.IsEqual(POINT(2147483647, 2147483647)));
  EXPECT_TRUE(none.max.IsEqual(POINT(-2147483647, -2147483647)));
  IBOX overlap = a.Intersection(IBOX(5, 5, 15, 15));
  EXPECT_TRUE(overlap.min.IsEqual(POINT(5, 5)));
  EXPECT_TRUE(overlap.max.IsEqual(POINT(10, 10)));
  IBOX withEmpty = a;
  withEmpty.Union(IBOX());  // not special-cased: the empty box's extremes win
  EXPECT_EQ(withEmpty.min.x, 0);
  EXPECT_EQ(withEmpty.max.x, 10);
  EXPECT_TRUE(a.ContainsPoint(POINT(10, 0)));
  EXPECT_TRUE(a.IsOutside(POINT(11, 0)));
  EXPECT_TRUE(a.IsOutsideX(-1));
  struct Axis { int32_t v; int inside; };
  for (const Axis& c : {Axis{0, 1}, Axis{10, 1}, Axis{5, 1}, Axis{-1, 0}, Axis{11, 0}}) {
    EXPECT_EQ(a.ContainsX(c.v), c.inside) << c.v;
    EXPECT_EQ(a.ContainsY(c.v), c.inside) << c.v;
    EXPECT_EQ(a.IsOutsideY(c.v), 1 - c.inside) << c.v;
  }
  EXPECT_EQ(IBOX().ContainsX(0), 0);  // nothing lies in the empty box
  // Borders are inclusive, so boxes sharing only the edge x = 10 meet in a box of zero width that
  // is not empty.
  IBOX touching = a.Intersection(IBOX(10, 0, 20, 10));
  EXPECT_FALSE(touching.IsEmpty());
  EXPECT_EQ(touching.min.x, 10);
  EXPECT_EQ(touching.max.x, 10);
  // The boxes are apart in x only, yet the y bounds are reset to the empty extremes as well.
  IBOX apart = a.Intersection(IBOX(11, 0, 20, 10));
  EXPECT_EQ(apart.min.x, 2147483647);
  EXPECT_EQ(apart.max.y, -2147483647);
  // 70000 wraps to 4464 in 16 bits, and the x bounds come out in order, 1 to 4464.
  BOX small = BOX::FromIBox(IBOX(70000, 0, 1, 2));
  EXPECT_EQ(small.min.x, 1);
  EXPECT_EQ(small.max.x, 4464);
}

}  // namespace
}  // namespace fontlib

namespace fontlib {
namespace {

TEST(Points, IsNearComparesEachCoordinateWithTheTolerance) {
  struct Case {
    POINT a, b;
    int32_t tolerance;
    int near;
  } cases[] = {
      {POINT(10, 10), POINT(11, 9), 1, 1},
      {POINT(10, 10), POINT(12, 10), 1, 0},
      {POINT(10, 10), POINT(10, 12), 1, 0},
      {POINT(10, 10), POINT(10, 10), 0, 1},
      {POINT(-5, 3), POINT(-8, 6), 3, 1},
      // Far apart: the difference must not wrap around into a small or negative one.
      {POINT(INT32_MIN, 0), POINT(0, 0), 5, 0},
      {POINT(2000000000, 0), POINT(-2000000000, 0), 5, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.IsNear(c.b, c.tolerance), c.near)
        << c.a.x << "," << c.a.y << " / " << c.b.x << "," << c.b.y << " tol " << c.tolerance;
  }
}

TEST(Points, IntegerProductsWrapAt32Bits) {
  EXPECT_TRUE(POINT(3, -2).Scale(6).IsEqual(POINT(18, -12)));
  EXPECT_EQ(POINT::Dot(POINT(3, 4), POINT(5, -6)), -9);
  // 0x10000 squared is 2^32, whose low 32 bits are 0.
  EXPECT_EQ(POINT::Dot(POINT(0x10000, 0), POINT(0x10000, 0)), 0);
}

TEST(Points, DoublePointArithmetic) {
  const DPOINT s = DPOINT(0.5, 1.25).ScaleInt(-2);
  EXPECT_EQ(s.x, -1.0);
  EXPECT_EQ(s.y, -2.5);
  DPOINT d(1, 2);
  // Each call changes d itself and hands it on: (1, 2), (1.5, 2.5), (0.5, 1.5), (2, 6). If the
  // calls returned copies, d would stop at (1.5, 2.5).
  d.AddTo(DPOINT(0.5, 0.5)).SubtractFrom(DPOINT(1, 1)).ScaleBy(4);
  EXPECT_EQ(d.x, 2.0);
  EXPECT_EQ(d.y, 6.0);
  EXPECT_EQ(SquareDouble(-3.0), 9.0);
}

// A double root means b * b equals 4 * a * c with no tolerance: 4 against 4.0000004 fails. The
// test looks at nothing else, so {0, 0, 1e-300} passes although it has no root. Negative zero
// equals zero, and NaN equals nothing.
TEST(Numeric, QuadraticCoefficientTestsAreExact) {
  struct Case {
    QUADCOEFFS k;
    int doubleRoot, zero;
  } cases[] = {
      {{1, 2, 1}, 1, 0},
      {{1, 2, 1.0000001}, 0, 0},
      {{std::nan(""), 2, 1}, 0, 0},
      {{0, -0.0, 0}, 1, 1},
      {{0, 0, 1e-300}, 1, 0},
      {{-0.0, 0, 0}, 1, 1},
      {{2, 4, 2}, 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.k.HasDoubleRoot(), c.doubleRoot) << c.k.a << " " << c.k.b << " " << c.k.c;
    EXPECT_EQ(c.k.IsZero(), c.zero) << c.k.a << " " << c.k.b << " " << c.k.c;
  }
  EXPECT_EQ(MaxCount(), 4294967295u);
}

}  // namespace
}  // namespace fontlib
