// sfnt arithmetic shared by every font writer: table checksums and the binary-search fields
// of table directories and other sorted arrays.
#pragma once

#include <cstdint>
#include <span>

namespace bytes {

// The sum of the data as big-endian 32-bit words, a final partial word padded with zeros.
std::uint32_t TableChecksum(std::span<const std::uint8_t> data);

// The whole-file target of head.checkSumAdjustment: it is 0xB1B0AFBA minus the file's sum.
inline constexpr std::uint32_t kSfntChecksumMagic = 0xB1B0AFBA;

struct SearchFields {
  std::uint16_t searchRange;    // unitSize × the largest power of two ≤ count
  std::uint16_t entrySelector;  // log2 of that power
  std::uint16_t rangeShift;     // count × unitSize − searchRange
};
// The fields for `count` entries of `unitSize` bytes (16 for a table directory); saturated
// at 0xFFFF so that a writer that has refused oversize counts never sees them wrap.
SearchFields ComputeSearchFields(std::uint32_t count, std::uint32_t unitSize);

}  // namespace bytes
