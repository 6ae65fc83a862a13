/*
 * Checks the conversion of one cubic curve into quadratics or a line. Convert builds a cubic path
 * of a single curve, converts it and returns the walk of the result as strings, so the tests can
 * compare exact segments or only their kinds. Two tests also call the lower level on a raw
 * segment: one for the error measure, one for the list of points produced.
 */
#include "model/paths/cubic_to_quad.h"

#include <gtest/gtest.h>

#include "model/paths/bezier.h"
#include "path_test_support.h"

namespace {

std::vector<std::string> Convert(double x0, double y0, double x1, double y1, double x2, double y2,
                                 double x3, double y3) {
  Owned c(NewCubic());
  PathMoveto(c, U(x0), U(y0));
  PathCurveto(c, U(x1), U(y1), U(x2), U(y2), U(x3), U(y3));
  Owned q(PathToQuad(c));
  return Walk(q);
}

// The control (30, 60) raised to a cubic gives controls two thirds of the way to it from each end:
// (20, 40) and (40, 40).
TEST(CubicToQuad, AnElevatedQuadraticComesBackAsOne) {
  const auto items = Convert(0, 0, 20, 40, 40, 40, 60, 0);
  const std::vector<std::string> want = {"M 0 0", "Q 30 60 60 0"};
  EXPECT_EQ(items, want);
}

TEST(CubicToQuad, AStraightCubicBecomesALine) {
  const std::vector<std::string> want = {"M 0 0", "L 30 30"};
  EXPECT_EQ(Convert(0, 0, 10, 10, 20, 20, 30, 30), want);
}

TEST(CubicToQuad, AQuarterCircleIsNotOneQuadratic) {
  const double k = 0.5523 * 1000;
  BezierSegment s{{U(1000), 0}, {U(1000), U(k)}, {U(k), U(1000)}, {0, U(1000)}};
  BezierSegment elevated;
  QuadToCubicSegment(U(1000), 0, U(1000), U(1000), 0, U(1000), elevated);
  // At the middle the single quadratic passes (750, 750) and the cubic about (707, 707), roughly
  // 61 units apart, so the error is far above 10.
  EXPECT_GT(QuadErrorAgainstCubic(s, s.p0, {U(1000), U(1000)}, s.p3), U(10));
  const auto items = Convert(1000, 0, 1000, k, k, 1000, 0, 1000);
  EXPECT_GT(items.size(), 2u);
  // Item 0 is the move, so the check of segment kinds starts at 1.
  for (size_t i = 1; i < items.size(); ++i) EXPECT_EQ(items[i][0], 'Q');
}

TEST(CubicToQuad, AControlOnTheStartUsesTheTangentAtOneEighth) {
  // The first control equals the start, so their difference is zero and gives no direction for the
  // start tangent.
  const auto items = Convert(0, 0, 0, 0, 50, 100, 100, 100);
  ASSERT_GE(items.size(), 2u);
  for (size_t i = 1; i < items.size(); ++i) EXPECT_EQ(items[i][0], 'Q') << items[i];
}

TEST(CubicToQuad, AnSCurveWithParallelEndTangentsIsNotALine) {
  // Both end tangents horizontal: the one-quadratic attempt has no crossing.
  const auto items = Convert(0, 0, 50, 0, 50, 100, 100, 100);
  // Three items mean the move and at least two quadratics.
  ASSERT_GE(items.size(), 3u);
  for (size_t i = 1; i < items.size(); ++i) EXPECT_EQ(items[i][0], 'Q') << items[i];
}

TEST(CubicToQuad, ParallelTangentsEverywhereAreHalvedNotFlattened) {
  // Three collinear tangent directions at 0, 1/3, 2/3 and 1: every tangent crossing fails.
  std::vector<FixedPoint> points;
  const BezierSegment s{{0, 0}, {U(100), 0}, {0, U(1)}, {U(100), U(1)}};
  CubicToQuadPoints(s, points);
  ASSERT_FALSE(points.empty());
  EXPECT_EQ(points.size() % 2, 0u);
  EXPECT_EQ(points.back(), s.p3);
}

}  // namespace
