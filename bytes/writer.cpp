#include "bytes/writer.h"

namespace bytes {

void Writer::Bytes(const void* data, std::size_t n) {
  if (n == 0) return;
  const auto* p = static_cast<const std::uint8_t*>(data);
  bytes_.insert(bytes_.end(), p, p + n);
}

void Writer::PadTo(std::size_t alignment) {
  if (alignment > 1) Zeros((alignment - bytes_.size() % alignment) % alignment);
}

void Writer::PatchUnsigned(std::size_t offset, std::uint64_t v, unsigned width, bool bigEndian) {
  if (!FitsUnsigned(v, width) || offset > bytes_.size() || width > bytes_.size() - offset) {
    return Fail();
  }
  for (unsigned i = 0; i < width; ++i) {
    const unsigned shift = bigEndian ? width - 1 - i : i;
    bytes_[offset + i] = static_cast<std::uint8_t>(v >> (8 * shift));
  }
}

void Writer::SetUBigAt(std::size_t offset, std::uint64_t v, unsigned width) {
  if (width < 1 || width > 4) return Fail();
  PatchUnsigned(offset, v, width, true);
}

}  // namespace bytes
