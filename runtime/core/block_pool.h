// The allocations behind small object blocks, carved from large chunks and handed out again
// from a free list per size once given back, instead of one system allocator call each.
//
// A font read into a document makes a handful of small objects per glyph (the character, its
// outline, contours, hints and style), most of them one or two 64-byte steps long: a font of
// many glyphs makes hundreds of thousands. Taking them from chunks costs a few instructions a
// block, and blocks given back by any thread are handed out again to any other (the system
// allocator keeps a separate heap per thread, so a font read on its own thread would start on
// fresh memory).
//
// The pool never gives memory back to the system: a block given back waits for the next block
// of its size. It is not thread-safe; its owner serialises the calls.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class BlockPool {
 public:
  // Allocations up to this many bytes come from the pool; larger ones are the caller's.
  static constexpr size_t kLargestAllocation = 1040;
  // Every allocation starts on this boundary and is a whole number of these bytes long.
  static constexpr size_t kAlignment = 16;

  // `carve` false makes every Take a system allocation and every Give its release: a build
  // that hunts memory faults (AddressSanitizer) then still sees each block alone.
  constexpr explicit BlockPool(bool carve = kCarveByDefault) : carve_(carve) {}
  ~BlockPool();
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;

  static bool Holds(size_t bytes) { return bytes > 0 && bytes <= kLargestAllocation; }
  // An allocation of `bytes` (1 to kLargestAllocation), aligned; null when memory runs out.
  void* Take(size_t bytes);
  // Gives back an allocation Take made for the same `bytes`.
  void Give(void* at, size_t bytes);

 private:
#if defined(__SANITIZE_ADDRESS__)
  static constexpr bool kCarveByDefault = false;
#else
  static constexpr bool kCarveByDefault = true;
#endif
  static constexpr size_t kChunkBytes = 64 * 1024;
  static constexpr size_t kSizes = kLargestAllocation / kAlignment + 1;

  struct FreeSlot {
    FreeSlot* next;
  };

  bool carve_;
  std::array<FreeSlot*, kSizes> free_{};  // by size in steps of kAlignment
  uint8_t* next_ = nullptr;               // the unused rest of the newest chunk
  uint8_t* end_ = nullptr;
  std::vector<void*> chunks_;
};
