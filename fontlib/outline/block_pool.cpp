#include "fontlib/outline/block_pool.h"

#include <cstdlib>

#include "fontlib/outline/library_error.h"

namespace fontlib {

std::atomic<int32_t> BLOCKPOOL::liveBlockCount{0};

BLOCKPOOL::BLOCKPOOL(int32_t size) {
  blockSize = size > 4 ? size : 5;
  usable = static_cast<uint32_t>(blockSize - 4);
  Reset(blockSize);
}

void BLOCKPOOL::Reset(int32_t s) {
  blocks = 0;
  head = nullptr;
  used = static_cast<uint32_t>(s);
}

BLOCKPOOL::Block* BLOCKPOOL::NewBlock() {
  void* memory = std::calloc(1, sizeof(Block) + usable);
  if (memory == nullptr) RaiseLibraryError(kPoolErrorNoMemory);
  ++blocks;
  ++liveBlockCount;
  return static_cast<Block*>(memory);
}

void BLOCKPOOL::FreeBlock(Block* block) {
  if (block == nullptr) return;
  std::free(block);
  --blocks;
  --liveBlockCount;
}

void* BLOCKPOOL::Alloc(uint32_t n) {
  if (n > usable) RaiseLibraryError(kPoolErrorTooLarge);
  if (static_cast<uint64_t>(used) + n > usable) {
    Block* block = NewBlock();
    block->previous = head;
    head = block;
    used = 0;
  }
  void* record = reinterpret_cast<uint8_t*>(head + 1) + used;
  used += n;
  return record;
}

void BLOCKPOOL::FreeAll() {
  while (head != nullptr) {
    Block* previous = head->previous;
    FreeBlock(head);
    head = previous;
  }
  used = static_cast<uint32_t>(blockSize);
}

}  // namespace fontlib
