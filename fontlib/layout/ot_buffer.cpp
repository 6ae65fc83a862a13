#include "fontlib/layout/ot_buffer.h"

#include <algorithm>

namespace fontlib {

void OT_BUFFER::Init(std::span<const uint8_t> bytes) {
  // Sizes are 32-bit: a larger block is seen up to 4 GiB - 1.
  reader_ = bytes::Reader(bytes.first(std::min<size_t>(bytes.size(), 0xFFFFFFFEu)));
  workLeft_ = kWorkBase + kWorkPerByte * reader_.size();
}

void OT_BUFFER::Check(bool ok) {
  if (!ok) {
    // The reader's error is sticky; a later seek starts from a usable reader again.
    size_t at = std::min(reader_.pos(), reader_.size());
    reader_ = bytes::Reader(reader_.data(), reader_.size());
    reader_.Seek(at);
    throw OT_EXCEPTION{kOtPastEnd};
  }
}

void OT_BUFFER::Seek(uint32_t position) { Check(reader_.Seek(position)); }

void OT_BUFFER::ReadBytes(void* destination, uint32_t n) { Check(reader_.Bytes(destination, n)); }

uint32_t OT_BUFFER::ReadULong(uint32_t position) {
  if (position != kAtCursor) Seek(position);
  uint32_t v = reader_.U32();
  Check(reader_.ok());
  return v;
}

uint16_t OT_BUFFER::ReadUShort(uint32_t position) {
  if (position != kAtCursor) Seek(position);
  uint16_t v = reader_.U16();
  Check(reader_.ok());
  return v;
}

uint8_t OT_BUFFER::ReadByte(uint32_t position) {
  if (position != kAtCursor) Seek(position);
  uint8_t v = reader_.U8();
  Check(reader_.ok());
  return v;
}

void OT_BUFFER::ReadUShortArray(uint16_t* values, uint32_t count, uint32_t position) {
  if (position != kAtCursor) Seek(position);
  for (uint32_t i = 0; i < count; ++i) values[i] = ReadUShort();
}

uint32_t OT_BUFFER::ReadTagAt(uint32_t* position) {
  Seek(*position);
  // The tag's four characters, first in the lowest byte.
  const uint32_t tag = reader_.U32LE();
  Check(reader_.ok());
  *position = Tell();
  return tag;
}

void OT_BUFFER::Spend(uint64_t units) {
  if (units > workLeft_) {
    workLeft_ = 0;
    throw OT_EXCEPTION{kOtPastEnd};
  }
  workLeft_ -= units;
}

}  // namespace fontlib
