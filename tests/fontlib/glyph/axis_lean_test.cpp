#include "fontlib/glyph/axis_lean.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "fontlib/outline/points.h"

namespace fontlib {
namespace {

// The stem finder's question asked of a normalised direction in doubles.
bool NormalisedLeansLess(int32_t across, int32_t along) {
  const DPOINT d = DPOINT(across, along).Normalized();
  return std::fabs(d.x) < 0.08 && d.y != 0;
}

// Every run along the axis of 16 bits, with the runs across it on either side of where the
// lean reaches 0.08 (along * 2 / sqrt(621)) and both ends of the range: the whole-number test
// answers as the normalised direction does.
TEST(AxisLean, WholeNumbersAnswerAsTheNormalisedDirection) {
  int64_t near = 0, less = 0;
  for (int32_t along = 0; along <= 65535; ++along) {
    const auto edge = static_cast<int32_t>(along * 2 / std::sqrt(621.0));
    for (int32_t across : {edge - 2, edge - 1, edge, edge + 1, edge + 2, 0, 65535}) {
      if (across < 0 || across > 65535 || (across == 0 && along == 0)) continue;
      ASSERT_EQ(LeansLessFromAxis(across, along), NormalisedLeansLess(across, along))
          << "across " << across << ", along " << along;
      ++near;
      less += LeansLessFromAxis(across, along);
    }
  }
  EXPECT_GT(near, 400000);
  EXPECT_GT(less, 100000);
  EXPECT_LT(less, near - 100000);
}

}  // namespace
}  // namespace fontlib
