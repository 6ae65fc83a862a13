// The 256-bit map of the stretch an outline piece covers, as the stem finder keeps it: bit b
// is bit (7 - b % 8) of byte b / 8, so the map reads left to right from its first byte.
#pragma once

#include <algorithm>
#include <cstdint>

#include "bytes/reader.h"
#include "bytes/writer.h"

namespace fontlib {

inline constexpr int32_t kCoverageBits = 256;

// Marks bits first to last (both counted) of `coverage` (32 bytes); bits outside the map are
// left out, and nothing is marked when last comes before first. The map is marked as four
// 64-bit words read high byte first, so that a word's bits run in the map's order: a piece
// crossing the map costs four steps, not one per byte or bit of its stretch.
inline void MarkCoverage(uint8_t* coverage, int32_t first, int32_t last) {
  first = std::max(first, 0);
  last = std::min(last, kCoverageBits - 1);
  if (first > last) return;
  const int32_t firstWord = first / 64, lastWord = last / 64;
  for (int32_t word = firstWord; word <= lastWord; ++word) {
    const int32_t from = word == firstWord ? first % 64 : 0;
    const int32_t to = word == lastWord ? last % 64 : 63;
    // Bits from..to of the word, counted from its high bit, laid out high byte first.
    const uint64_t mask = (~uint64_t{0} >> from) & (~uint64_t{0} << (63 - to));
    bytes::StoreU64(coverage + 8 * word, bytes::LoadU64(coverage + 8 * word) | mask);
  }
}

}  // namespace fontlib
