// The one checked reader of outside bytes: a span and a position. Every read checks the bytes
// left; a read that does not fit fails, returns zero, leaves the position where it was and
// makes the reader fail for good (a sticky error), so a parser may read a whole record and
// look at ok() once. Counts from the data are checked with CanRead before anything is
// allocated. A sub-reader sees one table and cannot reach outside it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace bytes {

class Reader {
 public:
  Reader() = default;
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(data ? size : 0) {}
  explicit Reader(std::span<const std::uint8_t> data) : Reader(data.data(), data.size()) {}

  bool ok() const { return ok_; }
  // Marks the data as unusable (a parser found a value it refuses); sticks like a short read.
  void Fail() { ok_ = false; }
  std::size_t pos() const { return pos_; }
  std::size_t size() const { return size_; }
  std::size_t remaining() const { return size_ - pos_; }
  const std::uint8_t* data() const { return data_; }
  // The bytes not read yet.
  const std::uint8_t* Here() const { return data_ + pos_; }
  std::span<const std::uint8_t> Rest() const { return {data_ + pos_, remaining()}; }

  // True when `count` items of `itemSize` bytes each are left (no overflow for any inputs);
  // never after a failed read, which reads nothing more.
  bool CanRead(std::uint64_t count, std::uint64_t itemSize) const {
    if (!ok_) return false;
    if (itemSize == 0) return true;
    return count <= remaining() / itemSize;
  }
  // True when [offset, offset + length) lies inside the data (64-bit safe).
  bool Contains(std::uint64_t offset, std::uint64_t length) const {
    return offset <= size_ && length <= size_ - offset;
  }

  // Moves to an absolute position; past the end fails (the position stays).
  bool Seek(std::uint64_t position) {
    if (!ok_ || position > size_) return Failed();
    pos_ = static_cast<std::size_t>(position);
    return true;
  }
  bool Skip(std::uint64_t n) {
    if (!ok_ || n > remaining()) return Failed();
    pos_ += static_cast<std::size_t>(n);
    return true;
  }

  std::uint8_t U8() { return Take(1) ? data_[pos_ - 1] : 0; }
  std::int8_t I8() { return static_cast<std::int8_t>(U8()); }

  // Big-endian (network and font order).
  std::uint16_t U16() { return static_cast<std::uint16_t>(Big(2)); }
  std::int16_t I16() { return static_cast<std::int16_t>(U16()); }
  std::uint32_t U24() { return static_cast<std::uint32_t>(Big(3)); }
  std::uint32_t U32() { return static_cast<std::uint32_t>(Big(4)); }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  std::uint64_t U64() { return Big(8); }
  // An unsigned value of 1 to 4 bytes (CFF offsets, resource-fork fields).
  std::uint32_t UBig(unsigned width) {
    if (width < 1 || width > 4) return Failed(), 0;
    return static_cast<std::uint32_t>(Big(width));
  }

  // Little-endian (Windows resources, bitmaps, PFM).
  std::uint16_t U16LE() { return static_cast<std::uint16_t>(Little(2)); }
  std::int16_t I16LE() { return static_cast<std::int16_t>(U16LE()); }
  std::uint32_t U32LE() { return static_cast<std::uint32_t>(Little(4)); }
  std::int32_t I32LE() { return static_cast<std::int32_t>(U32LE()); }

  // Copies n bytes out; false (and nothing copied) when they are not all there.
  bool Bytes(void* out, std::size_t n) {
    if (!Take(n)) return false;
    if (n) std::memcpy(out, data_ + pos_ - n, n);
    return true;
  }
  // The next n bytes without copying, consumed; empty when they are not all there.
  std::span<const std::uint8_t> View(std::size_t n) {
    if (!Take(n)) return {};
    return {data_ + pos_ - n, n};
  }
  std::string_view Text(std::size_t n) {
    auto v = View(n);
    return {reinterpret_cast<const char*>(v.data()), v.size()};
  }

  // A reader over [offset, offset + length) of this one, its own position at 0. When the range
  // is not inside the data, the sub-reader is empty and failed, and so is this reader.
  Reader Sub(std::uint64_t offset, std::uint64_t length) {
    if (!Contains(offset, length)) {
      ok_ = false;
      Reader none;
      none.ok_ = false;
      return none;
    }
    return Reader(data_ + offset, static_cast<std::size_t>(length));
  }
  // The same, for the range from offset to the end.
  Reader SubFrom(std::uint64_t offset) { return Sub(offset, offset <= size_ ? size_ - offset : 1); }

 private:
  bool Failed() {
    ok_ = false;
    return false;
  }
  bool Take(std::size_t n) {
    if (!ok_ || n > remaining()) return Failed();
    pos_ += n;
    return true;
  }
  std::uint64_t Big(unsigned n) {
    if (!Take(n)) return 0;
    std::uint64_t v = 0;
    for (const std::uint8_t* p = data_ + pos_ - n; p != data_ + pos_; ++p) v = (v << 8) | *p;
    return v;
  }
  std::uint64_t Little(unsigned n) {
    if (!Take(n)) return 0;
    std::uint64_t v = 0;
    for (unsigned i = n; i-- > 0;) v = (v << 8) | data_[pos_ - n + i];
    return v;
  }

  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

// Plain big-endian loads from memory the caller has already bounds-checked (a Reader's View).
inline std::uint16_t LoadU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
inline std::uint32_t LoadU32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
// Eight bytes at once, as one load and a byte swap: for scans that read bit rows a word at a time.
inline std::uint64_t LoadU64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return std::endian::native == std::endian::little ? __builtin_bswap64(v) : v;
}

// The bytes seen as text, without a copy (a file read whole, a table's string).
inline std::string_view AsText(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace bytes
