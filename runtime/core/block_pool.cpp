#include "runtime/core/block_pool.h"

#include <cstdlib>
#include <new>

namespace {

size_t Steps(size_t bytes) { return (bytes + BlockPool::kAlignment - 1) / BlockPool::kAlignment; }

}  // namespace

BlockPool::~BlockPool() {
  for (void* chunk : chunks_) std::free(chunk);
}

void* BlockPool::Take(size_t bytes) {
  const size_t steps = Steps(bytes);
  const size_t slot = steps * kAlignment;
  if (!carve_) return std::aligned_alloc(kAlignment, slot);
  if (FreeSlot* held = free_[steps]) {
    free_[steps] = held->next;
    // The next block of this size has its link read when it is taken and is then written
    // over: a block given back long ago is out of the cache, and that take would wait for it.
    if (FreeSlot* next = held->next) {
      const auto* line = reinterpret_cast<const uint8_t*>(next);
      for (size_t at = 0; at < slot; at += 64) __builtin_prefetch(line + at, 1);
    }
    return held;
  }
  if (next_ == nullptr || size_t(end_ - next_) < slot) {
    // The rest of the old chunk (less than one block) is left unused.
    void* chunk = std::aligned_alloc(kAlignment, kChunkBytes);
    if (chunk == nullptr) return nullptr;
    try {
      chunks_.push_back(chunk);
    } catch (const std::bad_alloc&) {
      std::free(chunk);
      return nullptr;
    }
    next_ = static_cast<uint8_t*>(chunk);
    end_ = next_ + kChunkBytes;
  }
  void* taken = next_;
  next_ += slot;
  return taken;
}

void BlockPool::Give(void* at, size_t bytes) {
  if (at == nullptr) return;
  if (!carve_) {
    std::free(at);
    return;
  }
  const size_t steps = Steps(bytes);
  free_[steps] = new (at) FreeSlot{free_[steps]};
}
