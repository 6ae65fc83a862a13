/*
 * Pins down the edge cases of the fixed-point geometry helpers: scaling, root finding, polynomial
 * evaluation, drag constraints, line intersection and range tests. The calls share no state, and
 * each test feeds literal 16.16 values, with U turning units into them. Plain integers such as 32
 * or 127 are raw values, tiny fractions of a unit. Most expectations are exact, so a change in
 * rounding or in a comparison at a limit shows up here.
 */
#include "model/paths/fixed_geometry.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "path_test_support.h"

namespace {

TEST(FixedGeometry, ScaleVectorIntoRangeBoundIsInclusiveAboveExclusiveBelow) {
  FixedPoint out;
  // 0x5A810000 is 23169 units. The positive value alone passes unchanged, while its negative is
  // already out of range. Both components are then halved together, which keeps the direction.
  ScaleVectorIntoRange(0x5A810000, -0x5A810000, out);
  EXPECT_EQ(out, (FixedPoint{0x2D408000, -0x2D408000}));
  ScaleVectorIntoRange(0x5A810000, 0, out);
  EXPECT_EQ(out, (FixedPoint{0x5A810000, 0}));
  ScaleVectorIntoRange(U(-30000), U(-1), out);
  EXPECT_EQ(out, (FixedPoint{U(-15000), U(-0.5)}));
}

TEST(FixedGeometry, SolveQuadraticTreats32AsZero) {
  Fixed r1 = 0, r2 = 0;
  // With a taken as zero, the equation is t - 1 = 0.
  EXPECT_EQ(SolveQuadratic(32, U(1), U(-1), r1, r2), 1);  // linear: -c / b
  EXPECT_EQ(r1, U(1));
  // Here b counts as zero too, so no equation in t is left and there is no root.
  EXPECT_EQ(SolveQuadratic(32, 32, U(1), r1, r2), 0);
  EXPECT_EQ(SolveQuadratic(0, 0, U(1), r1, r2), 0);
  // Two roots come back with the smaller one first.
  EXPECT_EQ(SolveQuadratic(U(1), 0, U(-4), r1, r2), 2);  // t² - 4
  EXPECT_EQ(r1, U(-2));
  EXPECT_EQ(r2, U(2));
  // A double root is reported once.
  EXPECT_EQ(SolveQuadratic(U(1), U(-2), U(1), r1, r2), 1);  // (t - 1)²
  EXPECT_EQ(r1, U(1));
  EXPECT_EQ(SolveQuadratic(U(1), 0, U(1), r1, r2), 0);
}

TEST(FixedGeometry, SolveDepressedCubicCountsRoots) {
  Fixed out[3] = {};
  // t³ - t = 0 (a = 0, so no shift): the trigonometric form gives 0, -1, 1 in that order.
  ASSERT_EQ(SolveDepressedCubic(0, U(-1), 0, out), 3);
  EXPECT_NEAR(out[0] / 65536.0, 0.0, 1e-3);
  EXPECT_NEAR(out[1] / 65536.0, -1.0, 1e-3);
  EXPECT_NEAR(out[2] / 65536.0, 1.0, 1e-3);
  // t³ - 8 = 0: one real root 2.
  ASSERT_EQ(SolveDepressedCubic(0, 0, U(-8), out), 1);
  EXPECT_NEAR(out[0] / 65536.0, 2.0, 1e-4);
  // t³ = 0: the double root form.
  ASSERT_EQ(SolveDepressedCubic(0, 0, 0, out), 2);
  // The count is 2 although 0 is the only root, so callers can't read it as the number of distinct
  // roots.
  EXPECT_EQ(out[0], 0);
}

TEST(FixedGeometry, CubicPolyEvalOutsideTheUnitIntervalIsD) {
  EXPECT_EQ(CubicPolyEval(U(1), U(2), U(3), U(4), U(1.5)), U(4));
  // The upper end belongs to the interval: at t = 1 the sum is 1 + 2 + 3 + 4 = 10, while at 1.5
  // only the constant 4 is returned.
  EXPECT_EQ(CubicPolyEval(U(1), U(2), U(3), U(4), U(1)), U(10));
  EXPECT_EQ(CubicPolyEval(U(1), U(2), U(3), U(4), 0), U(4));
  EXPECT_EQ(CubicPolyEval(U(1), U(2), U(3), U(4), -1), U(4));
  EXPECT_EQ(CubicPolyEval(U(1), U(2), U(3), U(4), U(0.5)), U(0.125 + 0.5 + 1.5 + 4));
}

TEST(FixedGeometry, ConstrainTo45KeepsTheAxisUpToTwentyTwoDegrees) {
  FixedPoint out;
  // The switch to the diagonal lies between slopes of 0.38 and 0.39. On the diagonal both
  // components take the larger size and keep their own signs.
  ConstrainTo45(0, 0, U(10), U(3.8), out);
  EXPECT_EQ(out, (FixedPoint{U(10), 0}));
  ConstrainTo45(0, 0, U(10), U(3.9), out);
  EXPECT_EQ(out, (FixedPoint{U(10), U(10)}));
  ConstrainTo45(0, 0, U(-3.9), U(-10), out);
  EXPECT_EQ(out, (FixedPoint{U(-10), U(-10)}));
  SnapToAxis(0, 0, U(5), U(5), out);
  EXPECT_EQ(out, (FixedPoint{0, U(5)}));  // a tie gives the vertical
}

TEST(FixedGeometry, ConstrainDragSquareAndFromCentre) {
  FixedPoint s, e;
  // The drag is (3, -4). The square takes the larger size, 4, for both sides and keeps the signs,
  // giving (14, 6).
  ConstrainDrag(U(10), U(10), U(13), U(6), true, true, false, false, s, e);
  EXPECT_EQ(e, (FixedPoint{U(14), U(6)}));
  // From the centre, the start is the end mirrored through (10, 10): 20 - 13 = 7 and 20 - 6 = 14.
  ConstrainDrag(U(10), U(10), U(13), U(6), false, false, true, false, s, e);
  EXPECT_EQ(s, (FixedPoint{U(7), U(14)}));
  EXPECT_EQ(e, (FixedPoint{U(13), U(6)}));
  ConstrainDrag(0, 0, U(3), U(1), false, true, false, true, s, e);
  EXPECT_EQ(e, (FixedPoint{U(3), 0}));
}

TEST(FixedGeometry, LineIntersectCases) {
  FixedPoint out;
  // Each line is given as a point and a direction, not as two points.
  ASSERT_TRUE(LineIntersect({U(0), U(5)}, {U(1), 0}, {U(3), U(0)}, {0, U(1)}, out));
  EXPECT_EQ(out, (FixedPoint{U(3), U(5)}));
  EXPECT_FALSE(LineIntersect({0, 0}, {U(1), 0}, {0, U(1)}, {U(2), 0}, out));
  ASSERT_TRUE(LineIntersect({0, 0}, {U(1), U(1)}, {U(4), 0}, {U(-1), U(1)}, out));
  EXPECT_EQ(out, (FixedPoint{U(2), U(2)}));
  // Parallel directions of different length have no crossing either.
  EXPECT_FALSE(LineIntersect({0, 0}, {U(1), U(1)}, {U(4), 0}, {U(2), U(2)}, out));
}

TEST(FixedGeometry, RangeTests) {
  EXPECT_TRUE(FixedNearZero(127));
  EXPECT_FALSE(FixedNearZero(-128));
  // The limits may be given in either order.
  EXPECT_TRUE(ValueBetween(5, 10, 0));
  EXPECT_TRUE(SegmentsTouch(0, 10, 10, 20));
  EXPECT_FALSE(SegmentsTouch(0, 10, 11, 20));
  EXPECT_TRUE(FixedWithin(3, -3, 4));
  // The upper limit itself is outside.
  EXPECT_FALSE(FixedWithin(4, 0, 4));
}

// Moving along a direction skips a zero component: the scaled move of a zero is zero for
// every length and norm, a zero norm and the extremes included.
TEST(FixedGeometry, ZeroScaledByAnyFactorStaysZero) {
  for (const Fixed a : {0, 1, -1, U(100), U(-32767), INT32_MAX, INT32_MIN}) {
    for (const Fixed c : {0, 1, -1, U(0.5), U(30000), INT32_MAX, INT32_MIN}) {
      EXPECT_EQ(FixedMulDivClamped(a, 0, c), 0) << a << " / " << c;
    }
  }
}

}  // namespace
