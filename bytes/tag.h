// Four-character codes (sfnt table tags, Mac resource and file types) as the 32-bit numbers
// files store them in: the first character most significant ("head" = 0x68656164), so that
// sorting the numbers sorts the tags as the formats require.
#pragma once

#include <cstdint>
#include <string>

namespace bytes {

constexpr std::uint32_t MakeTag(const char (&text)[5]) {
  return (std::uint32_t{static_cast<unsigned char>(text[0])} << 24) |
         (std::uint32_t{static_cast<unsigned char>(text[1])} << 16) |
         (std::uint32_t{static_cast<unsigned char>(text[2])} << 8) |
         std::uint32_t{static_cast<unsigned char>(text[3])};
}

inline std::string TagText(std::uint32_t tag) {
  std::string text(4, ' ');
  for (int i = 0; i < 4; ++i) text[static_cast<std::size_t>(i)] = static_cast<char>(tag >> (24 - 8 * i));
  return text;
}

}  // namespace bytes
