#include "geometry/engine/bez_storage.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// A thread that ends hands its free blocks on: the next thread that needs a block of that size
// takes the ended thread's list instead of cutting a new chunk, so engine work run on short-lived
// threads does not strand a chunk per thread.
TEST(BezStorage, BlocksFreedOnAnEndedThreadAreTakenByTheNextThread) {
  constexpr std::size_t kSize = 200;  // a size class the engine's records do not use
  void* freed = nullptr;
  std::thread first([&] {
    freed = BezBlockTake(kSize);
    BezBlockGive(freed, kSize);
  });
  first.join();
  void* taken = nullptr;
  std::thread second([&] {
    taken = BezBlockTake(kSize);
    BezBlockGive(taken, kSize);
  });
  second.join();
  EXPECT_EQ(taken, freed);
}

// Blocks of every size class are distinct while held and come back for reuse on the same thread.
TEST(BezStorage, HeldBlocksAreDistinctAndFreedOnesAreReused) {
  for (std::size_t size : {1u, 16u, 17u, 48u, 256u}) {
    SCOPED_TRACE(size);
    void* a = BezBlockTake(size);
    void* b = BezBlockTake(size);
    EXPECT_NE(a, b);
    BezBlockGive(b, size);
    EXPECT_EQ(BezBlockTake(size), b);
    BezBlockGive(a, size);
    BezBlockGive(b, size);
  }
}

}  // namespace
