// Four-character tags and type codes (sfnt table tags, resource types, object type codes):
// the characters' bytes in file order, the first one most significant.
#pragma once

#include <cstdint>

namespace bytes {

constexpr std::uint32_t Tag(char a, char b, char c, char d) {
  return (std::uint32_t{static_cast<std::uint8_t>(a)} << 24) |
         (std::uint32_t{static_cast<std::uint8_t>(b)} << 16) |
         (std::uint32_t{static_cast<std::uint8_t>(c)} << 8) | std::uint32_t{static_cast<std::uint8_t>(d)};
}
constexpr std::uint32_t Tag(const char* text) { return Tag(text[0], text[1], text[2], text[3]); }

}  // namespace bytes
