/*
 * Checks how records are carved from pooled blocks, through block counts, record addresses and
 * contents. The live block count is shared by all pools, so it is compared with its value before
 * the test.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "fontlib/outline/block_pool.h"
#include "fontlib/outline/library_error.h"

namespace fontlib {
namespace {

TEST(BlockPool, RecordsFillBlocksExactly) {
  int32_t before = BLOCKPOOL::LiveBlockCount();
  BLOCKPOOL pool;
  EXPECT_EQ(pool.usable, 4092u);
  EXPECT_EQ(pool.blocks, 0);
  auto* a = static_cast<uint8_t*>(pool.Alloc(2046));
  auto* b = static_cast<uint8_t*>(pool.Alloc(2046));
  EXPECT_EQ(pool.blocks, 1);
  EXPECT_EQ(b, a + 2046);
  // Two records of 2046 bytes use up the 4092 usable ones, so even one more byte opens a second
  // block.
  pool.Alloc(1);
  EXPECT_EQ(pool.blocks, 2);
  EXPECT_EQ(BLOCKPOOL::LiveBlockCount(), before + 2);
  pool.FreeAll();
  EXPECT_EQ(pool.blocks, 0);
  EXPECT_EQ(BLOCKPOOL::LiveBlockCount(), before);
  pool.FreeAll();  // nothing to free
  EXPECT_EQ(pool.blocks, 0);
}

TEST(BlockPool, OversizedRequestsThrow10002) {
  BLOCKPOOL pool;
  try {
    pool.Alloc(4093);
    FAIL() << "no exception";
  } catch (const LibraryError& e) {
    EXPECT_EQ(e.code, 10002);
  }
  EXPECT_EQ(pool.blocks, 0);
  pool.Alloc(4092);
  EXPECT_EQ(pool.blocks, 1);
  EXPECT_EQ(pool.used, 4092u);
}

TEST(BlockPool, RecordsAreZeroAlsoAfterReuse) {
  BLOCKPOOL pool(64);
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 10; ++i) {
      auto* r = static_cast<uint8_t*>(pool.Alloc(30));
      for (int k = 0; k < 30; ++k) ASSERT_EQ(r[k], 0);
      // Dirty the record, so the second round would see 0xAB if reused memory were not zeroed.
      std::memset(r, 0xAB, 30);
    }
    pool.FreeAll();
  }
}

}  // namespace
}  // namespace fontlib
