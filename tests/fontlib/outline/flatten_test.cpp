/*
 * Checks how cubics and quadratics are flattened into line vertices, each recorded with the step
 * of the curve it falls on. Steps divide the curve's parameter evenly, and their number grows with
 * the size of the control polygon up to a maximum the caller passes. Several steps can share one
 * record, so the returned count is of records, while the last record's step tells how many steps
 * were taken. Hand-worked curves come first, then random ones compared record by record with a
 * reference stepping.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "fontlib/outline/segments.h"
#include "tests/fontlib/outline/curve_builder.h"
#include "tests/fontlib/outline/reference_flatten.h"

namespace fontlib {
namespace {

TEST(Flatten, DegenerateCurvesGiveTheirEndPointAlone) {
  STEPPOINT out[kFlattenRecords];
  // Four equal points return 0, yet out[0] is still filled with that point at step 1.
  EXPECT_EQ(C(5, 5, 5, 5, 5, 5, 5, 5).Flatten(out, 40), 0);
  EXPECT_TRUE(out[0].point.IsEqual(POINT(5, 5)));
  EXPECT_EQ(out[0].step, 1);
  EXPECT_EQ(C(0, 0, 1, 0, 1, 0, 1, 0).Flatten(out, 40), 1);  // w = 1
  EXPECT_TRUE(out[0].point.IsEqual(POINT(1, 0)));
  EXPECT_EQ(C(0, 0, 3000000, 0, 0, 0, 10, 0).Flatten(out, 40), 1);  // beyond the limit
  EXPECT_TRUE(out[0].point.IsEqual(POINT(10, 0)));
}

TEST(Flatten, StraightCubicIsOneRecord) {
  STEPPOINT out[kFlattenRecords];
  // w = 3 * 10000 asks for about 130 steps, capped at 40; all of them lie on one line and merge
  // into a record carrying the last step.
  ASSERT_EQ(C(0, 0, 100, 0, 200, 0, 300, 0).Flatten(out, 40), 1);
  EXPECT_TRUE(out[0].point.IsEqual(POINT(300, 0)));
  EXPECT_EQ(out[0].step, 40);
}

TEST(Flatten, QuarterCircleVector) {
  STEPPOINT out[kFlattenRecords];
  int n = C(0, 0, 0, 55, 45, 100, 100, 100).Flatten(out, 40);
  ASSERT_EQ(n, 20);
  // Step 2 of 40 is t = 0.05, where the cubic is at about (0.33, 8.17), rounded to (0, 8).
  EXPECT_TRUE(out[0].point.IsEqual(POINT(0, 8)));
  EXPECT_EQ(out[0].step, 2);
  EXPECT_TRUE(out[1].point.IsEqual(POINT(1, 16)));
  EXPECT_EQ(out[1].step, 4);
  EXPECT_TRUE(out[2].point.IsEqual(POINT(5, 32)));
  EXPECT_EQ(out[2].step, 8);
  EXPECT_TRUE(out[18].point.IsEqual(POINT(92, 100)));
  EXPECT_EQ(out[18].step, 38);
  EXPECT_TRUE(out[19].point.IsEqual(POINT(100, 100)));
  EXPECT_EQ(out[19].step, 40);
  for (int k = 1; k < n; ++k) EXPECT_GT(out[k].step, out[k - 1].step);
}

TEST(Flatten, StepCountFromTheControlPolygon) {
  STEPPOINT out[kFlattenRecords];
  // w = 4 + 1 + 4 < 12 gives two steps; w = 12 gives RoundNearest(0.75 * sqrt(12)) = 3.
  int n = C(0, 0, 2, 0, 2, 1, 0, 1).Flatten(out, 40);
  ASSERT_GT(n, 0);
  EXPECT_EQ(out[n - 1].step, 2);
  n = C(0, 0, 2, 0, 2, 2, 0, 2).Flatten(out, 40);
  ASSERT_GT(n, 0);
  EXPECT_EQ(out[n - 1].step, 3);
  // The count must be 2 again after a three-step curve has used the same buffer.
  n = C(0, 0, 2, 0, 2, 1, 0, 1).Flatten(out, 40);
  ASSERT_GT(n, 0);
  EXPECT_EQ(out[n - 1].step, 2);
  // w = 3 * 400 = 1200 -> 0.75 * sqrt(1200) = 25.98 -> 26 steps.
  n = C(0, 0, 20, 0, 20, 20, 0, 20).Flatten(out, 40);
  EXPECT_EQ(out[n - 1].step, 26);
  // With a maximum of 10 a large curve takes 10 steps.
  n = C(0, 0, 1000, 0, 1000, 1000, 0, 1000).Flatten(out, 10);
  EXPECT_EQ(out[n - 1].step, 10);
  EXPECT_TRUE(out[n - 1].point.IsEqual(POINT(0, 1000)));
}

TEST(Flatten, FarReachingCurvesStillFollowTheCurve) {
  // A curve reaching 200000 units from its start: every vertex must lie near the curve.
  CURVE c = C(-100000, 0, -100000, 150000, 100000, 150000, 100000, 0);
  STEPPOINT out[kFlattenRecords];
  int n = c.Flatten(out, 40);
  // A lone end point at step 40 would pass the loop below, so a minimum number of vertices is
  // required first.
  ASSERT_GT(n, 10);
  for (int k = 0; k < n; ++k) {
    // Dividing by 40 gives the parameter only because a curve this large takes the full 40 steps.
    POINT expected = c.GridPointAt(out[k].step / 40.0);
    EXPECT_LE(std::abs(out[k].point.x - expected.x), 1) << k;
    EXPECT_LE(std::abs(out[k].point.y - expected.y), 1) << k;
  }
}

TEST(Flatten, RecordsMatchTheSteppingWithGeneralDivision) {
  // Random curves of every size up to the largest allowed, in every direction from their
  // start (far below or left of it the stepping frame goes negative), at several step limits.
  std::mt19937 random(2024);
  for (int reach : {3, 60, 5000, 40000, 300000, 2097151}) {
    std::uniform_int_distribution<int> coordinate(-reach, reach);
    auto point = [&] { return POINT(coordinate(random), coordinate(random)); };
    for (int k = 0; k < 400; ++k) {
      CURVE c(point(), point(), point(), point());
      for (int maxSteps : {40, 17, 3}) {
        STEPPOINT got[kFlattenRecords], want[kFlattenRecords];
        const int n = c.Flatten(got, maxSteps);
        ASSERT_EQ(n, ReferenceFlatten(c, want, maxSteps)) << reach << " " << k;
        // The first record is compared even when n is 0, since it is filled then too.
        for (int r = 0; r < std::max(n, 1); ++r) {
          ASSERT_TRUE(got[r].point.IsEqual(want[r].point)) << reach << " " << k << " " << r;
          ASSERT_EQ(got[r].step, want[r].step) << reach << " " << k << " " << r;
        }
      }
    }
  }
}

TEST(Flatten, PointFormsAndQuadratics) {
  POINT points[kFlattenRecords];
  STEPPOINT records[kFlattenRecords];
  CURVE c = C(0, 0, 0, 55, 45, 100, 100, 100);
  int n = c.FlattenPoints(points, 40);
  ASSERT_EQ(n, c.Flatten(records, 40));
  for (int k = 0; k < n; ++k) EXPECT_TRUE(points[k].IsEqual(records[k].point));
  // A SHORTSPLINE here holds doubled coordinates, so its end (200, 200) comes out halved as (100,
  // 100).
  SHORTSPLINE doubled(POINT(0, 0), POINT(200, 0), POINT(200, 200));
  n = doubled.FlattenPointsHalved(points, 10);
  ASSERT_GT(n, 1);
  EXPECT_TRUE(points[n - 1].IsEqual(POINT(100, 100)));
  // Both calls write to the same buffer, so only their counts are compared.
  EXPECT_EQ(doubled.Flatten(records, 40), doubled.ToCurve().Flatten(records, 40));
}

}  // namespace
}  // namespace fontlib
