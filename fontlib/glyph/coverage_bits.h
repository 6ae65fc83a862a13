// The 256-bit map of the stretch an outline piece covers, as the stem finder keeps it: bit b
// is bit (7 - b % 8) of byte b / 8, so the map reads left to right from its first byte.
#pragma once

#include <algorithm>
#include <cstdint>

namespace fontlib {

inline constexpr int32_t kCoverageBits = 256;

// Marks bits first to last (both counted) of `coverage` (32 bytes); bits outside the map are
// left out, and nothing is marked when last comes before first. Whole bytes are marked at
// once: a piece crossing the map costs 32 steps, not one per bit of its stretch.
inline void MarkCoverage(uint8_t* coverage, int32_t first, int32_t last) {
  first = std::max(first, 0);
  last = std::min(last, kCoverageBits - 1);
  if (first > last) return;
  const int32_t firstByte = first / 8, lastByte = last / 8;
  for (int32_t byte = firstByte; byte <= lastByte; ++byte) {
    const int32_t from = byte == firstByte ? first % 8 : 0;
    const int32_t to = byte == lastByte ? last % 8 : 7;
    // Bits from..to of the byte, counted from its high bit.
    coverage[byte] = static_cast<uint8_t>(coverage[byte] | ((0xFF >> from) & (0xFF << (7 - to))));
  }
}

}  // namespace fontlib
