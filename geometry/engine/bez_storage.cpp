#include "geometry/engine/bez_storage.h"

#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define BEZ_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define BEZ_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define BEZ_POISON(p, n) ((void)(p), (void)(n))
#define BEZ_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

// Blocks come in sizes of whole granules; each size has its own free list.
constexpr std::size_t kGranule = 16;
constexpr std::size_t kSizes = kBezLargestBlock / kGranule;
constexpr std::size_t kChunkBytes = 64 * 1024;

struct FreeBlock {
  FreeBlock* next;
};

// Every chunk ever made, linked through its first bytes, so that the chunks stay reachable
// (leak checkers see them as live) whatever thread made them.
struct Chunk {
  Chunk* next;
};
Chunk* g_chunks = nullptr;
std::mutex g_chunks_mutex;

thread_local FreeBlock* t_free[kSizes] = {};

// Free lists left by threads that have ended, whole, by size class (under g_chunks_mutex): a
// later thread takes one up before it cuts a new chunk, so blocks freed on a short-lived
// thread are not stranded with it.
std::vector<FreeBlock*> g_left_lists[kSizes];

// Made on a thread's first growth; when the thread ends, its free lists join the left lists.
struct LeaveListsAtThreadEnd {
  ~LeaveListsAtThreadEnd() {
    const std::lock_guard<std::mutex> lock(g_chunks_mutex);
    for (std::size_t c = 0; c < kSizes; ++c) {
      if (t_free[c] != nullptr) g_left_lists[c].push_back(t_free[c]);
      t_free[c] = nullptr;
    }
  }
};
thread_local LeaveListsAtThreadEnd t_leave_lists;

std::size_t SizeClass(std::size_t size) {
  return size == 0 ? 0 : (size - 1) / kGranule;
}

// Cuts a new chunk into blocks of class c and puts them on this thread's list.
void Grow(std::size_t c) {
  (void)&t_leave_lists;  // odr-use: the thread's lists are handed on when it ends
  const std::size_t block = (c + 1) * kGranule;
  {
    const std::lock_guard<std::mutex> lock(g_chunks_mutex);
    if (!g_left_lists[c].empty()) {
      t_free[c] = g_left_lists[c].back();
      g_left_lists[c].pop_back();
      return;
    }
  }
  auto* raw = static_cast<unsigned char*>(::operator new(kChunkBytes));
  {
    const std::lock_guard<std::mutex> lock(g_chunks_mutex);
    auto* chunk = reinterpret_cast<Chunk*>(raw);
    chunk->next = g_chunks;
    g_chunks = chunk;
  }
  // The chunk's header takes the first granule.
  for (std::size_t at = kGranule; at + block <= kChunkBytes; at += block) {
    auto* b = reinterpret_cast<FreeBlock*>(raw + at);
    b->next = t_free[c];
    t_free[c] = b;
    BEZ_POISON(b, block);
  }
}

}  // namespace

void* BezBlockTake(std::size_t size) {
  if (size > kBezLargestBlock) return ::operator new(size);
  const std::size_t c = SizeClass(size);
  if (t_free[c] == nullptr) Grow(c);
  FreeBlock* b = t_free[c];
  BEZ_UNPOISON(b, (c + 1) * kGranule);
  t_free[c] = b->next;
  return b;
}

void BezBlockGive(void* block, std::size_t size) noexcept {
  if (block == nullptr) return;
  if (size > kBezLargestBlock) {
    ::operator delete(block);
    return;
  }
  const std::size_t c = SizeClass(size);
  auto* b = static_cast<FreeBlock*>(block);
  b->next = t_free[c];
  t_free[c] = b;
  BEZ_POISON(b, (c + 1) * kGranule);
}
