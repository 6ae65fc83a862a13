#include "runtime/core/free_handle_numbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Numbers given back in any order come out lowest first, each once, then 0; the numbers
// reach across words of the bits and across the words that sum them up.
TEST(FreeHandleNumbers, GivenNumbersAreTakenLowestFirst) {
  const std::vector<std::vector<uint32_t>> cases = {
      {7},
      {5, 3, 9, 1},
      {63, 64, 1, 65, 127, 128},
      {70000, 4096, 4095, 4097, 200000, 2},
      {262143, 131072, 64 * 64 * 3 + 5, 17},
  };
  for (const auto& given : cases) {
    FreeHandleNumbers free;
    free.Cover(*std::max_element(given.begin(), given.end()) + 1);
    for (uint32_t n : given) free.Give(n);
    EXPECT_EQ(free.size(), given.size());
    std::vector<uint32_t> sorted = given;
    std::sort(sorted.begin(), sorted.end());
    for (uint32_t n : sorted) EXPECT_EQ(free.TakeLowest(), n);
    EXPECT_TRUE(free.empty());
    EXPECT_EQ(free.TakeLowest(), 0u);
  }
}

// A number given back below the ones still free is the next taken, also after the lowest free
// number has moved far up; room made again for fewer numbers keeps what is free.
TEST(FreeHandleNumbers, ALowerNumberGivenBackIsTakenNext) {
  FreeHandleNumbers free;
  free.Cover(10000);
  for (uint32_t n = 9000; n < 9010; ++n) free.Give(n);
  EXPECT_EQ(free.TakeLowest(), 9000u);
  free.Give(3);
  free.Cover(100);
  EXPECT_EQ(free.TakeLowest(), 3u);
  EXPECT_EQ(free.TakeLowest(), 9001u);
  free.Give(9000);
  free.Give(4500);
  free.Cover(300000);
  free.Give(299999);
  const uint32_t expected[] = {4500, 9000, 9002, 9003, 9004,   9005,
                               9006, 9007, 9008, 9009, 299999, 0};
  for (uint32_t n : expected) EXPECT_EQ(free.TakeLowest(), n);
}

}  // namespace
