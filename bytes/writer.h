// The one writer of binary data: bytes built in memory in either byte order. A value that
// does not fit its field is refused, never truncated: the write is skipped and the writer
// fails for good (check ok() before using the bytes). Offsets known only later are patched
// in place with the Set…At forms.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace bytes {

class Writer {
 public:
  Writer() = default;
  // Starts from no bytes in the room of `room` (its bytes dropped, its capacity kept): a
  // writer of one file after another hands the room on instead of growing it anew each time.
  explicit Writer(std::vector<std::uint8_t> room) : bytes_(std::move(room)) { bytes_.clear(); }

  bool ok() const { return ok_; }
  void Fail() { ok_ = false; }
  std::size_t size() const { return bytes_.size(); }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::vector<std::uint8_t> Take() { return std::move(bytes_); }
  std::span<const std::uint8_t> view() const { return bytes_; }
  // Starts again from no bytes, keeping the room already taken.
  void Clear() {
    bytes_.clear();
    ok_ = true;
  }

  // Unsigned fields take any non-negative value that fits; signed fields any value in range.
  void U8(std::uint64_t v) { PutUnsigned(v, 1, true); }
  void I8(std::int64_t v) { PutSigned(v, 1, true); }
  void U16(std::uint64_t v) { PutUnsigned(v, 2, true); }
  void I16(std::int64_t v) { PutSigned(v, 2, true); }
  void U24(std::uint64_t v) { PutUnsigned(v, 3, true); }
  void U32(std::uint64_t v) { PutUnsigned(v, 4, true); }
  void I32(std::int64_t v) { PutSigned(v, 4, true); }
  void U64(std::uint64_t v) { PutUnsigned(v, 8, true); }
  // An unsigned big-endian value of 1 to 4 bytes.
  void UBig(std::uint64_t v, unsigned width) {
    if (width < 1 || width > 4) return Fail();
    PutUnsigned(v, width, true);
  }
  void U16LE(std::uint64_t v) { PutUnsigned(v, 2, false); }
  void I16LE(std::int64_t v) { PutSigned(v, 2, false); }
  void U32LE(std::uint64_t v) { PutUnsigned(v, 4, false); }
  void I32LE(std::int64_t v) { PutSigned(v, 4, false); }

  void Bytes(const void* data, std::size_t n);
  void Bytes(std::span<const std::uint8_t> data) { Bytes(data.data(), data.size()); }
  void Text(std::string_view text) { Bytes(text.data(), text.size()); }
  void Zeros(std::size_t n) { bytes_.insert(bytes_.end(), n, 0); }
  // Zero bytes up to the next multiple of `alignment` (sfnt tables pad to 4).
  void PadTo(std::size_t alignment);

  // Overwrite a field written earlier (an offset known only now); refused like a write when the
  // value does not fit or the field lies outside the bytes written.
  void SetU16At(std::size_t offset, std::uint64_t v) { PatchUnsigned(offset, v, 2, true); }
  void SetU32At(std::size_t offset, std::uint64_t v) { PatchUnsigned(offset, v, 4, true); }
  void SetU16LEAt(std::size_t offset, std::uint64_t v) { PatchUnsigned(offset, v, 2, false); }
  void SetU32LEAt(std::size_t offset, std::uint64_t v) { PatchUnsigned(offset, v, 4, false); }
  void SetUBigAt(std::size_t offset, std::uint64_t v, unsigned width);

 private:
  // Inline: writers of many small fields (the document stream) put every value through them.
  void PutUnsigned(std::uint64_t v, unsigned width, bool bigEndian);
  void PutSigned(std::int64_t v, unsigned width, bool bigEndian);
  void PatchUnsigned(std::size_t offset, std::uint64_t v, unsigned width, bool bigEndian);

  std::vector<std::uint8_t> bytes_;
  bool ok_ = true;
};

// A plain big-endian store of eight bytes to memory the caller owns (the counterpart of
// LoadU64 in reader.h).
inline void StoreU64(std::uint8_t* p, std::uint64_t v) {
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  std::memcpy(p, &v, sizeof v);
}

// True when v fits an unsigned or a signed field of `width` bytes.
inline bool FitsUnsigned(std::uint64_t v, unsigned width) {
  return width >= 8 || v < (std::uint64_t{1} << (8 * width));
}

inline bool FitsSigned(std::int64_t v, unsigned width) {
  if (width >= 8) return true;
  const std::int64_t limit = std::int64_t{1} << (8 * width - 1);
  return v >= -limit && v < limit;
}

inline void Writer::PutUnsigned(std::uint64_t v, unsigned width, bool bigEndian) {
  if (!FitsUnsigned(v, width)) return Fail();
  for (unsigned i = 0; i < width; ++i) {
    const unsigned shift = 8 * (bigEndian ? width - 1 - i : i);
    bytes_.push_back(static_cast<std::uint8_t>(v >> shift));
  }
}

inline void Writer::PutSigned(std::int64_t v, unsigned width, bool bigEndian) {
  if (!FitsSigned(v, width)) return Fail();
  const std::uint64_t mask = width >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * width)) - 1;
  PutUnsigned(static_cast<std::uint64_t>(v) & mask, width, bigEndian);
}

}  // namespace bytes
