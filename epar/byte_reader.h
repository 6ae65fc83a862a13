// The one checked reader of outside bytes: a span and a position. Every read checks the
// bytes left; a failed read leaves the position where it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace epar {

class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t size() const { return bytes_.size(); }
  std::size_t position() const { return position_; }
  std::size_t remaining() const { return bytes_.size() - position_; }

  bool seek(std::uint64_t position) {
    if (position > bytes_.size()) return false;
    position_ = static_cast<std::size_t>(position);
    return true;
  }

  bool u8(std::uint8_t& out) {
    if (remaining() < 1) return false;
    out = bytes_[position_++];
    return true;
  }

  bool u16(std::uint16_t& out) {
    if (remaining() < 2) return false;
    out = static_cast<std::uint16_t>((bytes_[position_] << 8) | bytes_[position_ + 1]);
    position_ += 2;
    return true;
  }

  bool u32(std::uint32_t& out) {
    if (remaining() < 4) return false;
    out = (std::uint32_t{bytes_[position_]} << 24) | (std::uint32_t{bytes_[position_ + 1]} << 16) |
          (std::uint32_t{bytes_[position_ + 2]} << 8) | bytes_[position_ + 3];
    position_ += 4;
    return true;
  }

  // A view of n bytes at an absolute offset, without moving; empty and false when they are
  // not all there.
  bool view(std::uint64_t offset, std::uint64_t n, std::span<const std::uint8_t>& out) const {
    if (offset > bytes_.size() || n > bytes_.size() - offset) return false;
    out = bytes_.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(n));
    return true;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

}  // namespace epar
