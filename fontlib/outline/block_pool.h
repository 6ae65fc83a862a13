// A bump allocator for the many small records of one job (overlap links, approximation
// items): records are carved one after another out of zero-filled blocks and are freed all
// at once. Failures are thrown as plain integers: 10001 when the heap refuses a block,
// 10002 for a request larger than a block's usable bytes.
#pragma once

#include <atomic>
#include <cstdint>

namespace fontlib {

enum : int {
  kPoolErrorNoMemory = 10001,
  kPoolErrorTooLarge = 10002,
};

class BLOCKPOOL {
 public:
  BLOCKPOOL() : BLOCKPOOL(4096) {}
  explicit BLOCKPOOL(int32_t blockSize);
  BLOCKPOOL(const BLOCKPOOL&) = delete;
  BLOCKPOOL& operator=(const BLOCKPOOL&) = delete;
  ~BLOCKPOOL() { FreeAll(); }

  void Reset(int32_t s);
  void* Alloc(uint32_t n);
  void FreeAll();

  int32_t blocks = 0;
  uint32_t usable = 0;
  uint32_t used = 0;
  int32_t blockSize = 0;

  // Blocks alive in every pool of the process.
  static int32_t LiveBlockCount() { return liveBlockCount.load(); }

 private:
  // Each block starts with a link to the block taken before it; the link is kept outside
  // the block's usable bytes, which are blockSize - 4 as the record sizes expect.
  struct Block {
    Block* previous;
  };
  Block* NewBlock();
  void FreeBlock(Block* block);

  Block* head = nullptr;
  static std::atomic<int32_t> liveBlockCount;
};

}  // namespace fontlib
