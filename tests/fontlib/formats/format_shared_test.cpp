#include "fontlib/formats/format_shared.h"

#include <gtest/gtest.h>

namespace fontlib {
namespace {

TEST(FormatShared, F2Dot14UsesTheLow16Bits) {
  const struct {
    int32_t value;
    double expected;
  } cases[] = {{0x4000, 1.0}, {0xC000, -1.0}, {0x7FFF, 1.99993896484375}, {0x8000, -2.0}, {0x14000, 1.0}, {0, 0.0}};
  for (const auto& c : cases) EXPECT_EQ(F2Dot14ToDouble(c.value), c.expected) << c.value;
}

TEST(FormatShared, KerningPairsSortByLeftRightThenValue) {
  auto pair = [](int32_t left, int32_t right, int32_t value) {
    KernPairRecord r{};
    r.left = left;
    r.right = right;
    r.values[0] = value;
    return r;
  };
  EXPECT_LT(KernPairRecordOrder(pair(3, 7, 5), pair(3, 7, 9)), 0);
  EXPECT_LT(KernPairRecordOrder(pair(3, 7, 0), pair(3, 8, 0)), 0);
  EXPECT_LT(KernPairRecordOrder(pair(2, 65535, 0), pair(3, 0, 0)), 0);
  EXPECT_EQ(KernPairRecordOrder(pair(3, 7, 5), pair(3, 7, 5)), 0);
  EXPECT_GT(KernPairRecordOrder(pair(4, 0, 0), pair(3, 9, 0)), 0);
}

TEST(FormatShared, ProgressPairAndReporter) {
  IntPair range;
  EXPECT_EQ(range.Set(0, 250).second, 250);
  EXPECT_EQ(range.first, 0);
  EXPECT_EQ(OtfProgress::Get(), OtfProgress::Get());
}

}  // namespace
}  // namespace fontlib
