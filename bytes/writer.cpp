#include "bytes/writer.h"

namespace bytes {

bool FitsUnsigned(std::uint64_t v, unsigned width) {
  return width >= 8 || v < (std::uint64_t{1} << (8 * width));
}

bool FitsSigned(std::int64_t v, unsigned width) {
  if (width >= 8) return true;
  const std::int64_t limit = std::int64_t{1} << (8 * width - 1);
  return v >= -limit && v < limit;
}

void Writer::Bytes(const void* data, std::size_t n) {
  if (n == 0) return;
  const auto* p = static_cast<const std::uint8_t*>(data);
  bytes_.insert(bytes_.end(), p, p + n);
}

void Writer::PadTo(std::size_t alignment) {
  if (alignment > 1) Zeros((alignment - bytes_.size() % alignment) % alignment);
}

void Writer::PutUnsigned(std::uint64_t v, unsigned width, bool bigEndian) {
  if (!FitsUnsigned(v, width)) return Fail();
  for (unsigned i = 0; i < width; ++i) {
    const unsigned shift = 8 * (bigEndian ? width - 1 - i : i);
    bytes_.push_back(static_cast<std::uint8_t>(v >> shift));
  }
}

void Writer::PutSigned(std::int64_t v, unsigned width, bool bigEndian) {
  if (!FitsSigned(v, width)) return Fail();
  const std::uint64_t mask = width >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * width)) - 1;
  PutUnsigned(static_cast<std::uint64_t>(v) & mask, width, bigEndian);
}

void Writer::PatchUnsigned(std::size_t offset, std::uint64_t v, unsigned width) {
  if (!FitsUnsigned(v, width) || offset > bytes_.size() || width > bytes_.size() - offset) {
    return Fail();
  }
  for (unsigned i = 0; i < width; ++i) {
    bytes_[offset + i] = static_cast<std::uint8_t>(v >> (8 * (width - 1 - i)));
  }
}

void Writer::SetUBigAt(std::size_t offset, std::uint64_t v, unsigned width) {
  if (width < 1 || width > 4) return Fail();
  PatchUnsigned(offset, v, width);
}

}  // namespace bytes
