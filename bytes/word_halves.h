// A 32-bit word as two 16-bit halves: for keys and values that carry two 16-bit numbers in one
// word (the high half first).
#pragma once

#include <cstdint>

namespace bytes {

constexpr std::uint32_t JoinHalves(std::uint16_t high, std::uint16_t low) {
  return (std::uint32_t{high} << 16) | low;
}
constexpr std::uint16_t HighHalf(std::uint32_t word) { return static_cast<std::uint16_t>(word >> 16); }
constexpr std::uint16_t LowHalf(std::uint32_t word) { return static_cast<std::uint16_t>(word & 0xFFFF); }

}  // namespace bytes
