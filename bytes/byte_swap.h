// Exchanging the bytes of 16- and 32-bit values, for data that is already in memory in the
// other byte order (fields read as raw words, in-place conversions of whole arrays).
#pragma once

#include <cstdint>

namespace bytes {

constexpr std::uint16_t SwapShort(std::uint16_t v) {
  return static_cast<std::uint16_t>((v >> 8) | (v << 8));
}

constexpr std::uint32_t SwapLong(std::uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

}  // namespace bytes
