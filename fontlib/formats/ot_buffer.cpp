/*
 * Keeps a view of bytes it does not own and a cursor into it; each reading method goes through
 * Take, which checks the bounds before the cursor moves on.
 */
#include "fontlib/formats/ot_buffer.h"

#include <cstring>

#include "bytes/reader.h"

namespace fontlib {

void OT_BUFFER::Init(std::span<const uint8_t> bytes) {
  // Sizes are 32-bit: a larger block is seen up to 4 GiB - 1.
  data_ = bytes.first(std::min<size_t>(bytes.size(), 0xFFFFFFFFu));
  cursor_ = 0;
}

void OT_BUFFER::Seek(uint32_t position) {
  if (position > Size()) throw OT_EXCEPTION{kOtPastEnd};
  cursor_ = position;
}

const uint8_t* OT_BUFFER::Take(uint32_t n, uint32_t position) {
  if (position != kAtCursor) Seek(position);
  // The sum is taken in 64 bits so that it cannot wrap: cursor 8 with n 0xFFFFFFFF would give 7 in
  // 32 bits and pass.
  if (uint64_t{cursor_} + n > Size()) throw OT_EXCEPTION{kOtPastEnd};
  const uint8_t* p = data_.data() + cursor_;
  cursor_ += n;
  return p;
}

void OT_BUFFER::ReadBytes(void* destination, uint32_t n) {
  const uint8_t* p = Take(n, kAtCursor);
  // An empty view may have a null pointer, which memcpy must not get even for zero bytes.
  if (n != 0) std::memcpy(destination, p, n);
}

uint32_t OT_BUFFER::ReadULong(uint32_t position) { return bytes::LoadU32(Take(4, position)); }
uint16_t OT_BUFFER::ReadUShort(uint32_t position) { return bytes::LoadU16(Take(2, position)); }
uint8_t OT_BUFFER::ReadByte(uint32_t position) { return *Take(1, position); }

void OT_BUFFER::ReadUShortArray(uint16_t* values, uint32_t count, uint32_t position) {
  if (position != kAtCursor) Seek(position);
  for (uint32_t i = 0; i < count; ++i) values[i] = ReadUShort();
}

void OT_BUFFER::ReadTagAt(uint8_t destination[4], uint32_t* position) {
  Seek(*position);
  ReadBytes(destination, 4);
  *position = cursor_;
}

}  // namespace fontlib
