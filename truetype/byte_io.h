#pragma once
// The checked reader that every parser of outside bytes uses (a span and a position; each
// read checks the bytes left, and a failed read sticks), and its writing counterpart that
// builds big-endian bytes in memory.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace truetype {

class ByteReader {
 public:
  ByteReader() = default;
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool ok() const { return ok_; }
  size_t pos() const { return pos_; }
  size_t size() const { return size_; }
  size_t remaining() const { return size_ - pos_; }
  // True when `count` items of `itemSize` bytes are left; callers check before allocating.
  bool CanRead(uint64_t count, uint64_t itemSize) const { return count * itemSize <= remaining(); }

  void Seek(size_t pos) {
    if (pos > size_) {
      ok_ = false;
      pos_ = size_;
    } else {
      pos_ = pos;
    }
  }
  void Skip(size_t n) { Seek(n <= remaining() ? pos_ + n : size_ + 1); }

  uint8_t U8() { return Take(1) ? data_[pos_ - 1] : 0; }
  int8_t I8() { return static_cast<int8_t>(U8()); }
  uint16_t U16() {
    if (!Take(2)) return 0;
    return static_cast<uint16_t>((data_[pos_ - 2] << 8) | data_[pos_ - 1]);
  }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  uint32_t U32() {
    if (!Take(4)) return 0;
    const uint8_t* p = data_ + pos_ - 4;
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  bool Bytes(void* out, size_t n) {
    if (!Take(n)) return false;
    if (n) std::memcpy(out, data_ + pos_ - n, n);
    return true;
  }
  const uint8_t* Here() const { return data_ + pos_; }

 private:
  bool Take(size_t n) {
    if (!ok_ || n > remaining()) {
      ok_ = false;
      return false;
    }
    pos_ += n;
    return true;
  }
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t pos_ = 0;
  bool ok_ = true;
};

class ByteWriter {
 public:
  void U8(uint8_t v) { bytes_.push_back(v); }
  void U16(uint16_t v) {
    bytes_.push_back(static_cast<uint8_t>(v >> 8));
    bytes_.push_back(static_cast<uint8_t>(v));
  }
  void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v >> 16));
    U16(static_cast<uint16_t>(v));
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    bytes_.insert(bytes_.end(), b, b + n);
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  size_t size() const { return bytes_.size(); }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace truetype
