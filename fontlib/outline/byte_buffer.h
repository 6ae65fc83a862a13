// A cursor over a block of bytes for compact records: single bytes, byte runs, strings and
// integers in the variable-length number coding of Type 1 charstrings.
//
// Running past the end of a fixed block is not an error when it happens: the cursor moves
// on without touching memory outside the block, and IsOverrun() tells the caller afterwards.
// A growing buffer whose enlargement fails stops growing and so ends up overrun as well.
// Numbers and blocks are the exception: one cut short by the end answers no value (and
// leaves the buffer overrun), so a damaged record never yields a made-up number.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "bytes/reader.h"

namespace fontlib {

class ByteBuffer {
 public:
  ByteBuffer() = default;
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;
  ~ByteBuffer() { Release(); }

  void Allocate(int32_t n);
  void AllocateFixed(int32_t n);
  void Attach(const uint8_t* block, int32_t n);
  void Release();
  void Free();
  void Rewind() { position = 0; }
  void Forget();
  void SetGrowing(bool on) { growing = on ? 1 : 0; }

  int32_t GetSize() const { return static_cast<int32_t>(position); }
  int IsOverrun() const { return position > static_cast<size_t>(capacity); }
  // Bytes between the cursor and the end of the block (0 when overrun).
  int32_t Remaining() const {
    return position >= static_cast<size_t>(capacity) ? 0 : capacity - static_cast<int32_t>(position);
  }
  int AtEnd() const { return position >= static_cast<size_t>(capacity); }
  const uint8_t* Start() const { return start; }
  int32_t Capacity() const { return capacity; }

  void Reserve(int32_t n);
  void ReserveTotal(int32_t n) { Reserve(n - GetSize()); }

  int PutByte(uint8_t b);
  void PutBytes(const void* data, int32_t n);
  void PutNumber(int32_t v);
  void PutString(const char* text);

  uint8_t GetByte();
  void GetBytes(void* out, int32_t n);
  // The number at the cursor; none when the buffer is overrun or the number is cut short.
  // Bytes below 32 are no number form and stand for themselves.
  [[nodiscard]] std::optional<int32_t> GetNumber();
  // A length-prefixed block: its length, with its first `max` bytes copied to `out`
  // (zero-filled first); none when the length or the bytes are cut short.
  [[nodiscard]] std::optional<int32_t> GetBlock(char* out, int32_t max);

 private:
  void Store(uint8_t b);
  // The bytes between the cursor and the end of the block (none when at or past the end).
  bytes::Reader Unread() const;
  // Copies n bytes at the cursor without moving it; bytes past the block's end read as 0.
  void CopyOut(void* out, int32_t n) const;
  // Moves the cursor past the end of the block.
  void Overrun() { position = std::max(position, static_cast<size_t>(capacity) + 1); }

  uint8_t* start = nullptr;
  size_t position = 0;
  int32_t capacity = 0;
  int32_t growing = 0;
  int32_t owns = 0;
};

}  // namespace fontlib
