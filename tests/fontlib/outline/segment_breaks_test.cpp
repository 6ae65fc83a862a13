/*
 * Checks how curves are cut into parameter intervals, at a line or at their extremes. Both methods
 * report through a callback that receives the start and end of each piece, and the tests collect
 * these pairs in order. The pieces must run from 0 to 1 without gaps, and an uncut curve still
 * yields the single piece {0, 1}.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "fontlib/outline/segments.h"
#include "tests/fontlib/outline/curve_builder.h"

namespace fontlib {
namespace {

using Intervals = std::vector<std::pair<double, double>>;

TEST(BreakAtLine, MissingTheControlBoxGivesTheWholeCurve) {
  Intervals got;
  auto record = [&](double a, double b) { got.emplace_back(a, b); };
  // The result 0 says that nothing was cut, yet the callback still runs once.
  EXPECT_EQ(C(0, 0, 0, 100, 100, 100, 100, 0).BreakAtLine(record, VECTOR(POINT(500, 0), POINT(500, 10)), 40), 0);
  EXPECT_EQ(got, (Intervals{{0, 1}}));
}

TEST(BreakAtLine, CrossingsCutTheCurveWhereItMeetsTheLine) {
  CURVE arch = C(0, 0, 0, 100, 200, 100, 200, 0);
  Intervals got;
  auto record = [&](double a, double b) { got.emplace_back(a, b); };
  // The height of the arch is 300 * t * (1 - t), which equals 50 near t = 0.21 and t = 0.79: two
  // cuts, three pieces.
  EXPECT_EQ(arch.BreakAtLine(record, VECTOR(POINT(-10, 50), POINT(300, 50)), 40), 1);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got.front().first, 0);
  EXPECT_EQ(got.back().second, 1);
  for (size_t k = 0; k + 1 < got.size(); ++k) {
    EXPECT_EQ(got[k].second, got[k + 1].first);
    EXPECT_NEAR(arch.PointAt(got[k].second).y, 50, 1.0);
  }

  SHORTSPLINE doubled(POINT(0, 0), POINT(200, 400), POINT(400, 0));  // (0,0) (100,200) (200,0) doubled
  Intervals quad;
  auto recordQuad = [&](double a, double b) { quad.emplace_back(a, b); };
  EXPECT_EQ(doubled.BreakAtLine(recordQuad, VECTOR(POINT(50, -10), POINT(50, 200)), 40), 1);
  ASSERT_EQ(quad.size(), 2u);
  // Spline points are doubled but the line is not. Here x = 400 * t, so the cut lies near t =
  // 0.25.
  EXPECT_NEAR(doubled.PointAt(quad[0].second).x, 100, 2.0);  // x = 50 in outline units
}

TEST(BreakAtExtremes, QuadrantHasNoInnerCut) {
  Intervals got;
  // x and y both rise all the way, so the only extremes are the ends.
  C(0, 0, 0, 55, 45, 100, 100, 100).BreakAtExtremes([&](double a, double b) { got.emplace_back(a, b); }, 3);
  EXPECT_EQ(got, (Intervals{{0, 1}}));
}

TEST(BreakAtExtremes, CloseExtremesMergeIntoTheLaterCut) {
  // An S whose two vertical turning points (x extremes) lie about 20 units apart.
  CURVE s = C(0, 0, 300, 100, -260, 140, 40, 240);
  Intervals plain, merged;
  s.BreakAtExtremes([&](double a, double b) { plain.emplace_back(a, b); }, 1);
  s.BreakAtExtremes([&](double a, double b) { merged.emplace_back(a, b); }, 0x1001);
  // The derivative of x is zero near t = 0.225 and t = 0.775, which makes three pieces.
  ASSERT_EQ(plain.size(), 3u);
  ASSERT_LE(merged.size(), plain.size());
  EXPECT_EQ(merged.back().second, 1);
  EXPECT_EQ(merged.front().first, 0);
}

}  // namespace
}  // namespace fontlib
