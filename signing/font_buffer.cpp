/*
 * Reads and writes a byte vector at one shared position, which Seek and Truncate keep between 0
 * and the size.
 */
#include "signing/font_buffer.h"

#include <algorithm>
#include <cstring>

namespace signing {

bool FontBuffer::Seek(std::int64_t position) {
  if (position < 0 || std::uint64_t(position) > bytes_.size()) return false;
  position_ = std::size_t(position);
  return true;
}

std::size_t FontBuffer::Read(void* buffer, std::size_t count) {
  const std::size_t n = std::min(count, bytes_.size() - position_);
  if (n > 0) std::memcpy(buffer, bytes_.data() + position_, n);
  position_ += n;
  return n;
}

std::size_t FontBuffer::Write(const void* buffer, std::size_t count) {
  if (count == 0) return 0;
  // Relies on position_ not exceeding the size, or the subtraction would wrap. Writing 5 bytes at
  // position 8 of 10 finds room for 2, so the vector grows to 13.
  if (bytes_.size() - position_ < count) bytes_.resize(position_ + count);
  std::memcpy(bytes_.data() + position_, buffer, count);
  position_ += count;
  return count;
}

void FontBuffer::Truncate(std::size_t length) {
  if (length < bytes_.size()) bytes_.resize(length);
  position_ = std::min(position_, bytes_.size());
}

}  // namespace signing
