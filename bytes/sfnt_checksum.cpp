/*
 * Adds up table data as big-endian words, wrapping modulo 2^32, and derives three 16-bit search
 * fields from an entry count and size.
 */
#include "bytes/sfnt_checksum.h"

#include <algorithm>

namespace bytes {

std::uint32_t TableChecksum(std::span<const std::uint8_t> data) {
  std::uint32_t sum = 0;
  std::size_t i = 0;
  for (; i + 4 <= data.size(); i += 4) {
    sum += (std::uint32_t{data[i]} << 24) | (std::uint32_t{data[i + 1]} << 16) |
           (std::uint32_t{data[i + 2]} << 8) | data[i + 3];
  }
  std::uint32_t last = 0;
  // Left-over bytes fill the word from the top: a lone 0x12 adds 0x12000000.
  for (std::size_t k = 0; i + k < data.size(); ++k) last |= std::uint32_t{data[i + k]} << (24 - 8 * k);
  return sum + last;
}

SearchFields ComputeSearchFields(std::uint32_t count, std::uint32_t unitSize) {
  std::uint32_t power = 1, log = 0;
  while (count > 0 && power * 2 <= count) power *= 2, ++log;
  if (count == 0) power = 0;
  // Twelve entries of 16 bytes give power 8, so the fields are 128, 3 and 64.
  const std::uint64_t range = std::uint64_t{power} * unitSize;
  const std::uint64_t total = std::uint64_t{count} * unitSize;
  auto clamp = [](std::uint64_t v) { return static_cast<std::uint16_t>(std::min<std::uint64_t>(v, 0xFFFF)); };
  return {clamp(range), static_cast<std::uint16_t>(log), clamp(total - range)};
}

}  // namespace bytes
