// Four-character tags and type codes (sfnt table tags, Mac resource and file types, object type
// codes): the characters' bytes in file order, the first one most significant ("head" =
// 0x68656164), so that sorting the numbers sorts the tags as the formats require.
#pragma once

#include <cstdint>
#include <string>

namespace bytes {

constexpr std::uint32_t Tag(char a, char b, char c, char d) {
  return (std::uint32_t{static_cast<std::uint8_t>(a)} << 24) |
         (std::uint32_t{static_cast<std::uint8_t>(b)} << 16) |
         (std::uint32_t{static_cast<std::uint8_t>(c)} << 8) | std::uint32_t{static_cast<std::uint8_t>(d)};
}
constexpr std::uint32_t Tag(const char* text) { return Tag(text[0], text[1], text[2], text[3]); }

// The four characters of a tag.
inline std::string TagText(std::uint32_t tag) {
  std::string text(4, ' ');
  for (int i = 0; i < 4; ++i) text[static_cast<std::size_t>(i)] = static_cast<char>(tag >> (24 - 8 * i));
  return text;
}

}  // namespace bytes
