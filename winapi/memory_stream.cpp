/*
 * Keeps global memory blocks as byte vectors in the shared object table and lays a seekable stream
 * over them. A stream holds the block's handle, not the block, and looks it up again on each read,
 * write or seek, so these fail with E_INVALIDARG once the block has been freed. Streams over one
 * block share its bytes but each has its own position.
 */
#include "winapi/memory_stream.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <vector>

#include "winapi/detail/state.h"

using namespace winapi::detail;

namespace {

struct Block : Object {
  std::vector<unsigned char> bytes;
  int locks = 0;
};

std::shared_ptr<Block> FindBlock(HGLOBAL h) { return FindObject<Block>(h, Kind::Memory); }

class GlobalStream final : public IStream {
 public:
  GlobalStream(HGLOBAL memory, bool owns) : memory_(memory), owns_(owns) {}
  ULONG AddRef() override { return ++references_; }
  // The count starts at 1 for the creator. It is copied to a local because the member is gone
  // after the delete.
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) {
      if (owns_) GlobalFree(memory_);
      delete this;
    }
    return left;
  }
  HRESULT Read(void* out, ULONG bytes, ULONG* read) override {
    auto b = FindBlock(memory_);
    if (!b || out == nullptr) return E_INVALIDARG;
    // A position past the end reads nothing instead of wrapping the subtraction. In a 10-byte
    // block at position 8, a request for 4 gives 2 bytes, S_FALSE and position 10.
    const std::size_t n = position_ < b->bytes.size() ? std::min<std::size_t>(bytes, b->bytes.size() - position_) : 0;
    if (n > 0) std::memcpy(out, b->bytes.data() + position_, n);
    position_ += n;
    if (read != nullptr) *read = static_cast<ULONG>(n);
    return n == bytes ? S_OK : S_FALSE;
  }
  HRESULT Write(const void* in, ULONG bytes, ULONG* written) override {
    auto b = FindBlock(memory_);
    if (!b || in == nullptr) return E_INVALIDARG;
    // Writing after a seek past the end fills the gap with zeros: 2 bytes at position 6 of a
    // 4-byte block make 8, with bytes 4 and 5 zero.
    if (position_ + bytes > b->bytes.size()) b->bytes.resize(position_ + bytes);
    std::memcpy(b->bytes.data() + position_, in, bytes);
    position_ += bytes;
    if (written != nullptr) *written = bytes;
    return S_OK;
  }
  HRESULT Seek(long long move, DWORD origin, unsigned long long* position) override {
    auto b = FindBlock(memory_);
    if (!b) return E_INVALIDARG;
    long long base = 0;
    if (origin == STREAM_SEEK_CUR) base = static_cast<long long>(position_);
    else if (origin == STREAM_SEEK_END) base = static_cast<long long>(b->bytes.size());
    else if (origin != STREAM_SEEK_SET) return STG_E_INVALIDFUNCTION;
    // The range is tested before the addition. A position beyond the end is accepted.
    if ((move < 0 && base < -move) || (move > 0 && base > std::numeric_limits<long long>::max() - move)) {
      return STG_E_INVALIDFUNCTION;
    }
    position_ = static_cast<std::size_t>(base + move);
    if (position != nullptr) *position = position_;
    return S_OK;
  }

 private:
  HGLOBAL memory_;
  bool owns_;
  std::atomic<ULONG> references_{1};
  std::size_t position_ = 0;
};

}  // namespace

// The flags are ignored: every block starts zeroed, with or without GMEM_ZEROINIT.
HGLOBAL GlobalAlloc(UINT, std::size_t bytes) {
  auto b = std::make_shared<Block>();
  try {
    b->bytes.assign(bytes, 0);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return MakeHandle<HGLOBAL>(AddObject(Kind::Memory, b));
}

LPVOID GlobalLock(HGLOBAL memory) {
  auto b = FindBlock(memory);
  if (!b) return nullptr;
  ++b->locks;
  return b->bytes.empty() ? nullptr : b->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL memory) {
  auto b = FindBlock(memory);
  if (!b || b->locks == 0) return FALSE;
  // The unlock that brings the count to zero returns FALSE, just as an invalid handle does.
  return --b->locks > 0 ? TRUE : FALSE;
}

std::size_t GlobalSize(HGLOBAL memory) {
  auto b = FindBlock(memory);
  return b ? b->bytes.size() : 0;
}

HGLOBAL GlobalFree(HGLOBAL memory) {
  if (!FindBlock(memory)) return memory;
  RemoveObject(memory);
  return nullptr;
}

HRESULT CreateStreamOnHGlobal(HGLOBAL memory, BOOL deleteOnRelease, IStream** stream) {
  if (stream == nullptr) return E_INVALIDARG;
  *stream = nullptr;
  if (memory == nullptr) memory = GlobalAlloc(GMEM_MOVEABLE, 0);
  else if (!FindBlock(memory)) return E_INVALIDARG;
  *stream = new GlobalStream(memory, deleteOnRelease != FALSE);
  return S_OK;
}
