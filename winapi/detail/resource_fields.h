// Two field kinds of the compiled resource forms that the byte layer's reader leaves to its
// callers: zero-terminated UTF-16 texts and padding to a four-byte boundary.
#pragma once

#include <string>

#include "bytes/reader.h"

namespace winapi::detail {

// A zero-terminated UTF-16LE text; a missing terminator fails the reader.
inline std::u16string ReadWideZ(bytes::Reader& r) {
  std::u16string out;
  for (;;) {
    const std::uint16_t c = r.U16LE();
    if (!r.ok() || c == 0) return out;
    out.push_back(static_cast<char16_t>(c));
  }
}

// Moves to the next multiple of four; past the end fails the reader.
inline void AlignTo4(bytes::Reader& r) {
  r.Seek((static_cast<std::uint64_t>(r.pos()) + 3) & ~std::uint64_t{3});
}

}  // namespace winapi::detail
