// A bounds-checked reader over bytes (little-endian fields), for the compiled resource forms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace winapi::detail {

// Failure is sticky: after a read that does not fit, ok() stays false and later integer reads
// return 0, so a caller can read a run of fields and check once. The bytes are not copied and must
// outlive the reader.
class ByteReader {
 public:
  ByteReader(const void* data, std::size_t size) : data_(static_cast<const std::uint8_t*>(data)), size_(size) {}

  bool ok() const { return ok_; }
  std::size_t position() const { return pos_; }
  std::size_t remaining() const { return pos_ <= size_ ? size_ - pos_ : 0; }
  bool AtEnd() const { return pos_ >= size_; }

  std::uint8_t U8() {
    if (!Need(1)) return 0;
    return data_[pos_++];
  }
  std::uint16_t U16() {
    if (!Need(2)) return 0;
    const std::uint16_t v = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
  }
  std::uint32_t U32() {
    const std::uint32_t lo = U16();
    const std::uint32_t hi = U16();
    return lo | (hi << 16);
  }
  // A zero-terminated UTF-16 text; fails when the terminator is missing.
  std::u16string WideZ() {
    std::u16string out;
    for (;;) {
      const std::uint16_t c = U16();
      if (!ok_ || c == 0) return out;
      out.push_back(static_cast<char16_t>(c));
    }
  }
  void AlignTo4() {
    // Rounds up to a multiple of 4: 5 becomes 8, and 8 stays 8. The position moves even past the
    // end, which is why remaining() compares before it subtracts.
    const std::size_t aligned = (pos_ + 3) & ~static_cast<std::size_t>(3);
    if (aligned > size_) ok_ = false;
    pos_ = aligned;
  }
  void Skip(std::size_t n) {
    if (Need(n)) pos_ += n;
  }

 private:
  bool Need(std::size_t n) {
    // Comparing n with remaining() avoids a sum that could overflow for a huge n.
    if (!ok_ || n > remaining()) {
      ok_ = false;
      return false;
    }
    return true;
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace winapi::detail
