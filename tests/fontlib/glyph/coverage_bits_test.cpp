// The stem finder's coverage map marked a word at a time agrees with marking it bit by bit,
// for every stretch that starts and ends around and inside the map's 256 bits.
#include "fontlib/glyph/coverage_bits.h"

#include <gtest/gtest.h>

#include <array>

namespace fontlib {
namespace {

using Map = std::array<uint8_t, kCoverageBits / 8>;

// One bit at a time: bit b is bit 7 - b % 8 of byte b / 8; bits outside the map are skipped.
Map MarkedBitByBit(Map map, int32_t first, int32_t last) {
  for (int32_t bit = first; bit <= last; ++bit) {
    if (bit < 0 || bit >= kCoverageBits) continue;
    map[static_cast<size_t>(bit / 8)] = static_cast<uint8_t>(map[static_cast<size_t>(bit / 8)] | (0x80 >> (bit % 8)));
  }
  return map;
}

TEST(CoverageBits, EveryStretchMarksTheBitsItCoversAndKeepsTheOthers) {
  Map start{};
  for (size_t i = 0; i < start.size(); ++i) start[i] = static_cast<uint8_t>(i % 3 == 0 ? 0x24 : 0);
  int32_t compared = 0;
  for (int32_t first = -20; first <= kCoverageBits + 20; ++first) {
    for (int32_t last = first - 2; last <= kCoverageBits + 20; ++last) {
      Map marked = start;
      MarkCoverage(marked.data(), first, last);
      ASSERT_EQ(marked, MarkedBitByBit(start, first, last)) << first << " to " << last;
      ++compared;
    }
  }
  EXPECT_GT(compared, 40000);
}

}  // namespace
}  // namespace fontlib
