#include "model/bitmaps/edge_line.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Runs of walked pixel centres of the lengths the corner finders fit (6 to 12 points), each a
// random walk whose steps keep their signs in x and in y, as a straight edge's pixels do, some
// bending and some not: a line given up for a limit lies farther than the limit from a point
// when it is fitted in full, and every line not given up is the full fit to the bit.
TEST(EdgeLine, GivingUpPastTheLimitKeepsEveryLineThatFits) {
  std::mt19937 random(85);
  std::uniform_int_distribution<int> length(6, 12), step(0, 2), turn(0, 3);
  int givenUp = 0, kept = 0;
  for (int run = 0; run < 20000; ++run) {
    std::vector<bitmaps::EdgePoint> points{{0, 0}};
    const int sx = turn(random) < 2 ? 1 : -1, sy = turn(random) < 2 ? 1 : -1;
    const int n = length(random);
    for (int k = 1; k < n; ++k) {
      const int dx = step(random), dy = dx == 0 ? 1 : step(random) / 2;
      points.push_back({points.back().x + sx * dx, points.back().y + sy * dy});
    }
    const bitmaps::EdgeLine full = bitmaps::FitEdgeLine(points.data(), points.size());
    for (double limit : {0.3, 0.6, 1.0}) {
      const bitmaps::EdgeLine cut = bitmaps::FitEdgeLine(points.data(), points.size(), limit);
      if (cut.direction.x == 0 && cut.direction.y == 0) {
        ++givenUp;
        EXPECT_GT(cut.farthest, limit);
        EXPECT_GT(full.farthest, limit) << run;
      } else {
        ++kept;
        EXPECT_EQ(cut.through.x, full.through.x);
        EXPECT_EQ(cut.through.y, full.through.y);
        EXPECT_EQ(cut.direction.x, full.direction.x);
        EXPECT_EQ(cut.direction.y, full.direction.y);
        EXPECT_EQ(cut.farthest, full.farthest);
      }
    }
  }
  EXPECT_GT(givenUp, 1000);
  EXPECT_GT(kept, 1000);
}

}  // namespace
