/*
 * Checks quadratic paths by building small ones, then comparing the drawing commands a walk sends
 * or the points stored. One arch serves both the walk and reverse tests. Owned holds each path a
 * test creates.
 */
#include <gtest/gtest.h>

#include "path_test_support.h"

namespace {

ObjRef Arch() {
  const ObjRef q = NewQuad();
  PathMoveto(q, 0, 0);
  PathQuadto(q, U(50), U(100), U(100), 0);
  PathLineto(q, 0, 0);
  return q;
}

TEST(QuadPath, OnePointSendsNothing) {
  Owned q(NewQuad());
  PathSetClosed(q, 1);
  EXPECT_TRUE(Walk(q).empty());
  PathMoveto(q, U(3), U(4));
  EXPECT_TRUE(Walk(q).empty());
}

TEST(QuadPath, WalkOfAnArch) {
  Owned q(Arch());
  // One start point plus two for each segment: 1 + 2 + 2 = 5, so the line also takes a control
  // slot.
  EXPECT_EQ(PointArrayGetCount(q), 5);
  const std::vector<std::string> want = {"M 0 0", "Q 50 100 100 0", "L 0 0"};
  EXPECT_EQ(Walk(q), want);
  // Each cubic control lies two thirds of the way from an end to the quadratic control: 2/3 of
  // (50, 100) is (33.3333, 66.6667).
  const std::vector<std::string> cubic = {"M 0 0", "C 33.3333 66.6667 66.6667 66.6667 100 0", "L 0 0"};
  EXPECT_EQ(Walk(q, false), cubic);
}

TEST(QuadPath, ReverseKeepsControlsWithTheirSegments) {
  Owned q(Arch());
  // With the orientation marked known beforehand, reversing must flip it, not just reorder points.
  StorePathFlags(q, kPathOrientationKnown);
  PathReverse(q);
  const PathPoint want[] = {{0, 0, 0, 3, 0}, {0, 0, 0, 2, 0}, {U(100), 0, 0, 3, 0},
                            {U(50), U(100), 0, 5, 0}, {0, 0, 0, 3, 0}};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(PointArrayPoint(q, i), want[i]) << i;
  EXPECT_EQ(PathFlags(q), kPathOrientationKnown | kPathCounterClockwise);
}

TEST(QuadPath, ToQuadOfACubicPathWithALineAndACurve) {
  Owned c(NewCubic());
  PathMoveto(c, 0, 0);
  PathLineto(c, U(100), 0);
  PathQuadto(c, U(50), U(100), 0, 0);  // an exact quadratic comes back as one
  PathSetClosed(c, 1);
  Owned q(PathToQuad(c));
  EXPECT_EQ(ObjectClass(q), kClassQuadPath);
  const auto items = Walk(q);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0], "M 0 0");
  EXPECT_EQ(items[1], "L 100 0");
  // Only the operator is compared, leaving the converted coordinates unchecked.
  EXPECT_EQ(items[2].substr(0, 2), "Q ");
  EXPECT_EQ(items[3], "Z");
}

}  // namespace
