#include "fontlib/outline/byte_buffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "sfnt/cff_data.h"
#include "sfnt/type1_number.h"

namespace fontlib {

void ByteBuffer::Allocate(int32_t n) {
  Release();
  if (n < 0) n = 0;
  start = static_cast<uint8_t*>(std::malloc(n > 0 ? n : 1));
  position = 0;
  capacity = start != nullptr ? n : 0;
  owns = 1;
}

void ByteBuffer::AllocateFixed(int32_t n) {
  if (n < 0) n = 0;
  start = static_cast<uint8_t*>(std::malloc(n > 0 ? n : 1));
  position = 0;
  capacity = start != nullptr ? n : 0;
  growing = 0;
  owns = 1;
}

void ByteBuffer::Attach(const uint8_t* block, int32_t n) {
  Release();
  // A borrowed block is only read, or written by its owner's leave.
  start = const_cast<uint8_t*>(block);
  capacity = block != nullptr && n > 0 ? n : 0;
  owns = 0;
  position = 0;
}

void ByteBuffer::Release() {
  if (owns && start != nullptr) {
    std::free(start);
    start = nullptr;
    position = 0;
  }
}

void ByteBuffer::Free() {
  if (owns) std::free(start);
  start = nullptr;
  position = 0;
}

void ByteBuffer::Forget() {
  start = nullptr;
  position = 0;
  capacity = 0;
}

void ByteBuffer::Reserve(int32_t n) {
  int64_t used = static_cast<int64_t>(position);
  if (used + n < capacity) return;
  int64_t wanted = used + n + 512;
  if (!owns || wanted > INT32_MAX) {
    growing = 0;
    return;
  }
  void* grown = std::realloc(start, static_cast<size_t>(wanted));
  if (grown == nullptr) {
    growing = 0;  // the writes that follow overrun the block, which the caller sees
    return;
  }
  start = static_cast<uint8_t*>(grown);
  capacity = static_cast<int32_t>(wanted);
}

void ByteBuffer::Store(uint8_t b) {
  if (position < static_cast<size_t>(capacity)) start[position] = b;
  ++position;
}

int ByteBuffer::PutByte(uint8_t b) {
  if (growing) Reserve(1);
  if (IsOverrun()) return 1;
  Store(b);
  return 0;
}

void ByteBuffer::PutBytes(const void* data, int32_t n) {
  if (n <= 0) return;
  if (growing) Reserve(n);
  if (position <= static_cast<size_t>(capacity) &&
      static_cast<size_t>(capacity) - position >= static_cast<size_t>(n)) {
    std::memcpy(start + position, data, n);
  }
  position += n;
}

void ByteBuffer::PutNumber(int32_t v) {
  if (!growing && IsOverrun()) return;
  const sfnt::Type1Integer encoded = sfnt::EncodeType1Integer(v);
  if (growing) Reserve(encoded.size);
  for (uint8_t i = 0; i < encoded.size; ++i) Store(encoded.bytes[i]);
}

void ByteBuffer::PutString(const char* text) {
  int32_t length = text != nullptr ? static_cast<int32_t>(std::strlen(text)) : 0;
  PutNumber(length);
  if (length > 0) PutBytes(text, length);
}

bytes::Reader ByteBuffer::Unread() const {
  if (AtEnd()) return bytes::Reader();
  return bytes::Reader(start + position, static_cast<size_t>(capacity) - position);
}

void ByteBuffer::CopyOut(void* out, int32_t n) const {
  bytes::Reader in = Unread();
  const size_t have = std::min(static_cast<size_t>(n), in.remaining());
  in.Bytes(out, have);
  std::memset(static_cast<uint8_t*>(out) + have, 0, static_cast<size_t>(n) - have);
}

uint8_t ByteBuffer::GetByte() {
  if (IsOverrun()) return 0;
  uint8_t b = 0;
  CopyOut(&b, 1);
  ++position;
  return b;
}

void ByteBuffer::GetBytes(void* out, int32_t n) {
  if (IsOverrun() || n <= 0) return;
  CopyOut(out, n);
  position += n;
}

std::optional<int32_t> ByteBuffer::GetNumber() {
  bytes::Reader in = Unread();
  const uint8_t lead = in.U8();
  int32_t value = lead;
  // Leads 32 and above are the number forms of Type 1 charstring operands; a lower lead is
  // its own value.
  if (!in.ok() || (lead >= 32 && !sfnt::ReadType1Integer(in, lead, &value))) {
    Overrun();
    return std::nullopt;
  }
  position += in.pos();
  return value;
}

std::optional<int32_t> ByteBuffer::GetBlock(char* out, int32_t max) {
  if (out != nullptr && max > 0) std::memset(out, 0, max);
  const std::optional<int32_t> n = GetNumber();
  if (!n || *n <= 0) return n;
  if (out != nullptr && max > 0) CopyOut(out, *n < max ? *n : max);
  position += static_cast<size_t>(*n);
  if (IsOverrun()) return std::nullopt;
  return n;
}

}  // namespace fontlib
