// Storage of the engine's small records. Paths, contours, segments, overlap graph edges and tree
// nodes are made and freed by the hundred thousand in one overlap removal; they come from free
// lists of fixed-size blocks instead of the general heap.
//
// Each thread keeps its own free lists, so a block is never shared between threads while it is
// free; a block freed on another thread than the one that made it simply joins that thread's
// list, and when a thread ends its lists are handed to the next thread that runs short. The
// blocks live in chunks that are never returned to the system: the lists hold at most
// as many blocks as were ever alive at once.
#pragma once

#include <cstddef>

// A block of at least `size` bytes (at most kBezLargestBlock), aligned for any engine record.
void* BezBlockTake(std::size_t size);
// Returns a block taken with the same size.
void BezBlockGive(void* block, std::size_t size) noexcept;

inline constexpr std::size_t kBezLargestBlock = 256;

// Declares class-specific allocation through the block lists inside an engine record.
#define BEZ_BLOCK_STORAGE                                               \
  static void* operator new(std::size_t size) {                         \
    return BezBlockTake(size);                                          \
  }                                                                     \
  static void operator delete(void* block, std::size_t size) noexcept { \
    BezBlockGive(block, size);                                          \
  }
