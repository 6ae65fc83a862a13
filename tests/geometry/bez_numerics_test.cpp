/*
 * Checks the scalar and vector helpers of the curve engine against values worked out by hand. The
 * solvers return a count and write roots into the caller's array, so a test that expects real
 * roots asserts the count before it reads them. Comparisons allow a margin where rounding is
 * expected and are exact where it is not. The tests share no state and can run in any order.
 */
#include "geometry/engine/bez_numerics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

TEST(BezSolveQuadratic, LinearDegeneratesToOneRoot) {
  double r[2];
  ASSERT_EQ(BezSolveQuadratic(0, 2, -4, r), 1);
  EXPECT_DOUBLE_EQ(r[0], 2.0);
}

TEST(BezSolveQuadratic, ComplexPairStoresRealAndImaginaryParts) {
  double r[2];
  // The roots are i and -i: the count is 0, yet both slots are written, so the array needs room
  // for two even when no real root exists.
  EXPECT_EQ(BezSolveQuadratic(1, 0, 1, r), 0);
  EXPECT_DOUBLE_EQ(r[0], 0.0);
  EXPECT_DOUBLE_EQ(r[1], 1.0);
}

TEST(BezSolveCubic, ThreeDistinctRoots) {
  double r[3];
  ASSERT_EQ(BezSolveCubic(1, -6, 11, -6, r), 3);
  std::sort(r, r + 3);
  EXPECT_NEAR(r[0], 1.0, 1e-12);
  EXPECT_NEAR(r[1], 2.0, 1e-12);
  EXPECT_NEAR(r[2], 3.0, 1e-12);
}

TEST(BezSolveCubic, DoubleRootIsStoredTwice) {
  double r[3];
  // The polynomial is (x + 1)^2 (x - 2). A double root shifts by about the square root of a
  // rounding error, near 1e-8 for doubles, hence the looser 1e-7 at -1.
  ASSERT_EQ(BezSolveCubic(1, 0, -3, -2, r), 3);
  std::sort(r, r + 3);
  EXPECT_NEAR(r[0], -1.0, 1e-7);
  EXPECT_NEAR(r[1], -1.0, 1e-7);
  EXPECT_NEAR(r[2], 2.0, 1e-12);
}

TEST(BezSolveCubic, OneRealRootComesFirst) {
  double r[3];
  ASSERT_EQ(BezSolveCubic(1, 0, 0, -8, r), 1);
  EXPECT_NEAR(r[0], 2.0, 1e-12);
}

TEST(BezSolveCubic, ZeroConstantGivesRootZeroFirst) {
  double r[3];
  ASSERT_EQ(BezSolveCubic(1, -3, 2, 0, r), 3);
  EXPECT_EQ(r[0], 0.0);
  // The zero root has a fixed place in front, so only the other two are sorted.
  std::sort(r + 1, r + 3);
  EXPECT_DOUBLE_EQ(r[1], 1.0);
  EXPECT_DOUBLE_EQ(r[2], 2.0);
}

TEST(BezCubeRoot, SignsAndLinearEstimate) {
  EXPECT_DOUBLE_EQ(BezCubeRoot(-27), -3.0);
  EXPECT_EQ(BezCubeRoot(0), 0.0);
  EXPECT_EQ(BezCubeRoot(-1), -1.0);
  // Near 1 the estimate 1 + (m - 1) / 3 is refined by one Newton step.
  const double m = 1.0000005;
  const double y0 = 1.0 + (m - 1.0) / 3.0;
  EXPECT_EQ(BezCubeRoot(m), (2.0 * y0 + m / (y0 * y0)) / 3.0);
}

TEST(BezPointInTriangle, EdgesAndDegenerateTriangles) {
  const BezPoint a{0, 0}, b{4, 0}, c{0, 4};
  EXPECT_TRUE(BezPointInTriangle(a, b, c, {1, 1}));
  EXPECT_TRUE(BezPointInTriangle(a, b, c, {2, 0}));  // on an edge
  EXPECT_TRUE(BezPointInTriangle(a, b, c, {0, 0}));  // a corner
  EXPECT_FALSE(BezPointInTriangle(a, b, c, {3, 3}));
  EXPECT_FALSE(BezPointInTriangle(a, b, c, {-1, 1}));
  // A collinear triangle holds the points of its line.
  EXPECT_TRUE(BezPointInTriangle({0, 0}, {2, 2}, {4, 4}, {1, 1}));
  EXPECT_TRUE(BezPointInTriangle({0, 0}, {2, 2}, {4, 4}, {5, 5}));
  EXPECT_FALSE(BezPointInTriangle({0, 0}, {2, 2}, {4, 4}, {1, 2}));
}

TEST(BezTriangleArea, PlainAndWithMargin) {
  EXPECT_DOUBLE_EQ(BezTriangleArea({0, 0}, {2, 0}, {0, 2}, 0), 2.0);
  const double r = std::sqrt(2.0) + 1.0;
  // The margin is added to the square root of the area, not to the sides: (sqrt(2) + 1)^2, about
  // 5.83.
  EXPECT_DOUBLE_EQ(BezTriangleArea({0, 0}, {2, 0}, {0, 2}, 1), r * r);
}

TEST(BezCrossSign, ExactAndTolerant) {
  // The signs fit b * c - a * d: turning clockwise from (0, 1) to (1, 0) gives +1.
  EXPECT_EQ(BezCrossSign(0, 1, 1, 0), 1);
  EXPECT_EQ(BezCrossSign(1, 0, 0, 1), -1);
  EXPECT_EQ(BezCrossSign(1, 1, 1, 1), 0);
  EXPECT_EQ(BezCrossSignTolerant(1, 1, 1, 1), 0);
  EXPECT_EQ(BezCrossSignTolerant(0, 1, 1, 0), 1);
  // 1e-4 is below the tolerance (|a| + |b| + |c| + |d|) / 4000 = 5e-4.
  EXPECT_EQ(BezCrossSignTolerant(1, 1, 1.0001, 1), 0);
}

TEST(BezNearLine, WithinTolerance) {
  EXPECT_TRUE(BezNearLine({0, 0}, {10, 0}, {5, 0.0019}));
  EXPECT_FALSE(BezNearLine({0, 0}, {10, 0}, {5, 0.0021}));
  EXPECT_FALSE(BezNearLine({1, 1}, {1, 1}, {1, 1}));  // no line through equal points
}

TEST(BezControls, LegsCrossAndAhead) {
  EXPECT_TRUE(BezControlLegsCross({{0, 0}, {10, 10}, {0, 10}, {10, 0}}));
  EXPECT_FALSE(BezControlLegsCross({{0, 0}, {0, 10}, {10, 10}, {10, 0}}));
  EXPECT_TRUE(BezControlsAhead({{0, 0}, {1, 5}, {9, 5}, {10, 0}}));
  // The first control projects to x = -1, behind the start of the chord.
  EXPECT_FALSE(BezControlsAhead({{0, 0}, {-1, 5}, {9, 5}, {10, 0}}));
  EXPECT_TRUE(BezCurveWithin({{0, 0}, {0.1, 0}, {0, -0.1}, {0.1, 0.1}}, 0.2));
  EXPECT_FALSE(BezCurveWithin({{0, 0}, {0.1, 0}, {0, -0.1}, {0.2, 0.1}}, 0.2));
}

TEST(BezOffsetAlong, ShortDirectionLeavesPointAndLongOneScales) {
  BezPoint out;
  BezOffsetAlong(0.002, 0, 5, 1, 2, &out);
  EXPECT_EQ(out, (BezPoint{1, 2}));
  BezOffsetAlong(3, 4, 10, 1, 2, &out);
  // The direction (3, 4) has length 5, so distance 10 adds (6, 8) to (1, 2).
  EXPECT_DOUBLE_EQ(out.x, 7.0);
  EXPECT_DOUBLE_EQ(out.y, 10.0);
}

TEST(BezApprox, DistanceAndLength) {
  // The estimate is the longer side plus half the shorter, 4 + 2 / 2; the true distance is about
  // 4.47.
  EXPECT_DOUBLE_EQ(BezApproxDistance(0, 0, 4, 2), 5.0);
  EXPECT_DOUBLE_EQ(BezApproxDistance(0, 0, 2, 4), 5.0);
  // A straight curve of length 10: polygon 10 plus chord 10, halved.
  EXPECT_DOUBLE_EQ(BezApproxLength({{0, 0}, {0, 0}, {10, 0}, {10, 0}}), 10.0);
}

TEST(BezVectors, RotateAndNormalize) {
  BezPoint v{3, 4};
  EXPECT_DOUBLE_EQ(BezVecNormalize(v), 5.0);
  EXPECT_DOUBLE_EQ(v.x, 0.6);
  BezPoint zero{0, 0};
  EXPECT_EQ(BezVecNormalize(zero), 0.0);
  EXPECT_EQ(zero, (BezPoint{0, 0}));
  EXPECT_EQ(BezVecRotate({1, 0}, {0, 1}), (BezPoint{0, 1}));
  EXPECT_EQ(BezVecRotateBack({0, 1}, {0, 1}), (BezPoint{1, 0}));
  // Both vectors have length 1: on a tie the second argument wins.
  EXPECT_EQ(BezVecLonger({1, 0}, {0, 1}), (BezPoint{0, 1}));
}

}  // namespace
