#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "runtime/core/block_pool.h"

namespace {

uintptr_t Address(const void* at) { return reinterpret_cast<uintptr_t>(at); }

TEST(BlockPool, HoldsTheSmallSizesOnly) {
  const std::pair<size_t, bool> cases[] = {{0, false}, {1, true}, {68, true}, {1040, true}, {1041, false}};
  for (const auto& [bytes, held] : cases) EXPECT_EQ(BlockPool::Holds(bytes), held) << bytes;
}

// Allocations of every size, enough of them to fill several chunks, in both modes: each is
// aligned, lies apart from every other and keeps what was written into it.
TEST(BlockPool, AllocationsAreAlignedApartAndKeepTheirBytes) {
  for (bool carve : {true, false}) {
    BlockPool pool(carve);
    struct Taken {
      uint8_t* at;
      size_t bytes;
    };
    std::vector<Taken> taken;
    for (int round = 0; round < 3; ++round) {
      for (size_t bytes = 1; bytes <= BlockPool::kLargestAllocation; bytes += 13) {
        auto* at = static_cast<uint8_t*>(pool.Take(bytes));
        ASSERT_NE(at, nullptr);
        EXPECT_EQ(Address(at) % BlockPool::kAlignment, 0u) << bytes;
        std::memset(at, static_cast<int>(taken.size() & 0xFF), bytes);
        taken.push_back({at, bytes});
      }
    }
    std::vector<Taken> sorted = taken;
    std::sort(sorted.begin(), sorted.end(), [](const Taken& a, const Taken& b) { return a.at < b.at; });
    for (size_t i = 1; i < sorted.size(); ++i)
      EXPECT_LE(Address(sorted[i - 1].at) + sorted[i - 1].bytes, Address(sorted[i].at)) << "carve " << carve;
    for (size_t i = 0; i < taken.size(); ++i) {
      const auto fill = static_cast<uint8_t>(i & 0xFF);
      EXPECT_TRUE(std::all_of(taken[i].at, taken[i].at + taken[i].bytes, [&](uint8_t b) { return b == fill; }))
          << "allocation " << i << ", carve " << carve;
    }
    for (const Taken& t : taken) pool.Give(t.at, t.bytes);
  }
}

// An allocation given back is the next one taken of its size (rounded to the alignment),
// newest first, and never one of another size.
TEST(BlockPool, GivenBackAllocationsAreTakenAgainBySize) {
  BlockPool pool(true);
  void* a = pool.Take(100);
  void* b = pool.Take(100);
  void* other = pool.Take(200);
  pool.Give(a, 100);
  pool.Give(b, 100);
  void* fresh = pool.Take(300);
  EXPECT_NE(fresh, a);
  EXPECT_NE(fresh, b);
  EXPECT_EQ(pool.Take(97), b);  // 97 and 100 bytes both take seven steps of 16
  EXPECT_EQ(pool.Take(112), a);
  EXPECT_NE(pool.Take(100), a);
  pool.Give(other, 200);
  EXPECT_EQ(pool.Take(200), other);
}

}  // namespace
