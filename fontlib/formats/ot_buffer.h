// The big-endian read cursor over table bytes on which the OpenType reader and the layout
// readers parse, and the failure they throw. Every read is checked: a read or seek past the
// end throws OT_EXCEPTION -100.
#pragma once

#include <cstdint>
#include <span>

namespace fontlib {

struct OT_EXCEPTION {
  int32_t code;
};

enum : int32_t {
  kOtBadDirectory = -2,
  kOtNoSource = -3,
  kOtNoOwner = -4,
  kOtNotInSource = -6,
  kOtNoOutput = -7,
  kOtPastEnd = -100,
};

// A position argument meaning "read at the cursor, without a seek".
inline constexpr uint32_t kAtCursor = 0x0FFFFFFF;

class OT_BUFFER {
 public:
  uint32_t flags = 0;  // bit 0: store the backtrack coverages of chaining format 3 reversed

  void Init(std::span<const uint8_t> bytes);
  std::span<const uint8_t> Data() const { return data_; }
  uint32_t Size() const { return static_cast<uint32_t>(data_.size()); }
  void Seek(uint32_t position);
  uint32_t Tell() const { return cursor_; }
  void ReadBytes(void* destination, uint32_t n);
  uint32_t ReadULong(uint32_t position = kAtCursor);
  uint16_t ReadUShort(uint32_t position = kAtCursor);
  uint8_t ReadByte(uint32_t position = kAtCursor);
  int16_t ReadShort(uint32_t position = kAtCursor) { return static_cast<int16_t>(ReadUShort(position)); }
  void ReadUShortArray(uint16_t* values, uint32_t count, uint32_t position = kAtCursor);
  // Copies the 4 raw bytes at *position and moves *position past them.
  void ReadTagAt(uint8_t destination[4], uint32_t* position);

 private:
  // Checks that n bytes are left at the cursor (after the seek a position asks for).
  const uint8_t* Take(uint32_t n, uint32_t position);

  std::span<const uint8_t> data_;
  uint32_t cursor_ = 0;
};

}  // namespace fontlib
