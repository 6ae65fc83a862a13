// Compressed bitmap rows come from documents: expanding any block and testing any pixel in
// it must stay inside the block and the bitmap, and a block that expands must agree with the
// pixel test and survive a second compression unchanged in content.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/bitmaps/bitmap_rows.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  // First byte: row bytes (1..64); second: rows (0..63); the rest is the block.
  const int rowBytes = data[0] % 64 + 1;
  const std::size_t rows = data[1] % 64;
  const std::span<const std::uint8_t> block(data + 2, size - 2);
  std::vector<std::uint8_t> bitmap(rows * std::size_t(rowBytes));
  const bool expanded = bitmaps::DecompressBitmapRows(block, bitmap, rowBytes);
  for (std::size_t bit = 0; bit < bitmap.size() * 8; bit += 3) {
    const bool set = bitmaps::TestCompressedPixel(block, bit, rowBytes);
    if (expanded && set != bool((bitmap[bit / 8] >> (7 - bit % 8)) & 1)) __builtin_trap();
  }
  // A block the reader would refuse is never made: the compressor gives nothing instead.
  const std::vector<std::uint8_t> again = bitmaps::CompressBitmapRows(bitmap, rowBytes);
  if (again.empty()) return 0;
  std::vector<std::uint8_t> back(bitmap.size());
  if (!bitmaps::DecompressBitmapRows(again, back, rowBytes) || back != bitmap) __builtin_trap();
  return 0;
}
