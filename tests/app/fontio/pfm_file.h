// A small PFM file made in code: the header fields the reader takes, a width table and a
// kerning table, little-endian.
#pragma once

#include <cstdint>
#include <vector>

namespace fontio::testing {

// Builds the PFM as a growing byte vector: fixed fields first, then the tables appended at the
// current end, with their offsets written back into the fixed part.
struct PfmPair {
  uint8_t left, right;
  int16_t amount;
};

inline std::vector<uint8_t> MakePfm(uint8_t charSet, uint8_t first, std::vector<uint16_t> widths,
                                    std::vector<PfmPair> pairs) {
  std::vector<uint8_t> file(147, 0);
  auto put16 = [&](size_t at, uint16_t v) {
    // Writing at the current end grows the file, which is how both tables are appended.
    if (file.size() < at + 2) file.resize(at + 2);
    file[at] = static_cast<uint8_t>(v);
    file[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  auto put32 = [&](size_t at, uint32_t v) {
    put16(at, static_cast<uint16_t>(v));
    put16(at + 2, static_cast<uint16_t>(v >> 16));
  };
  file[0] = 0;
  file[1] = 1;  // version 1.0
  file[85] = charSet;
  file[95] = first;
  // The last character code, inclusive: first 32 with 3 widths gives 34.
  file[96] = static_cast<uint8_t>(first + widths.size() - 1);
  const size_t widthsAt = file.size();
  for (size_t i = 0; i < widths.size(); ++i) put16(widthsAt + 2 * i, widths[i]);
  put32(123, static_cast<uint32_t>(widthsAt));
  // Without pairs the kerning offset stays zero.
  if (!pairs.empty()) {
    const size_t kerningAt = file.size();
    put16(kerningAt, static_cast<uint16_t>(pairs.size()));
    for (size_t i = 0; i < pairs.size(); ++i) {
      // The left code lands in the lower byte, so it comes first in the file.
      put16(kerningAt + 2 + 4 * i, static_cast<uint16_t>(pairs[i].left | pairs[i].right << 8));
      put16(kerningAt + 4 + 4 * i, static_cast<uint16_t>(pairs[i].amount));
    }
    put32(131, static_cast<uint32_t>(kerningAt));
  }
  // Written last, once the tables have set the final size.
  put32(2, static_cast<uint32_t>(file.size()));
  return file;
}

}  // namespace fontio::testing
