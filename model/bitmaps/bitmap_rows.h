// Run-length form of one-bit-deep bitmaps (glyph bitmaps of bitmap fonts). Each row becomes
// a record: the list of its runs of set pixels, the raw row when that is shorter, or a
// reference to the row above when it repeats. Rows narrower than 32 bytes use byte fields,
// wider rows 16-bit words. The block starts with its own size (32 bits, this field included).
//
// Every field of a block, the size and the 16-bit words alike, is big-endian, so a block
// written on one machine reads the same on any other.
//
// Blocks come from documents, so the reader trusts nothing: a run must lie inside the row,
// a repeat needs a row above and may not run past the last row, a raw row must lie inside
// the block, and the block may not end in the middle of a record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace bitmaps {

// Rows of this many bytes or more use 16-bit fields.
inline constexpr int kWideRowBytes = 32;
// The largest stored size of a block the reader accepts, less the size field.
inline constexpr std::uint32_t kMaxCompressedRecordBytes = 32767;

// The room the compressed form of a bitmap can need at most (every row raw).
std::size_t CompressedRowsWorstCase(std::size_t totalBytes, int rowBytes);

// Compresses the rows of `data` (rowBytes bytes each; a partial last row is ignored) into
// `out`, which must have room for CompressedRowsWorstCase; returns the block size. A block
// longer than the reader accepts (kMaxCompressedRecordBytes after the size field) is not
// kept: the result is 0 (an empty vector), and the caller keeps the raw rows instead.
std::size_t CompressBitmapRows(const std::uint8_t* data, std::uint8_t* out, std::size_t totalBytes,
                               int rowBytes);
std::vector<std::uint8_t> CompressBitmapRows(std::span<const std::uint8_t> data, int rowBytes);

// Expands a block into `out` (rowBytes bytes a row, out.size() / rowBytes rows). Returns
// false, with `out` cleared, when the block is malformed or its stored size is out of
// range; rows the block does not reach are left clear.
bool DecompressBitmapRows(std::span<const std::uint8_t> block, std::span<std::uint8_t> out,
                          int rowBytes);

// Whether the pixel at bit index row * 8 * rowBytes + column is set, read from the block
// without expanding it; false for a pixel the block does not describe or a malformed block.
bool TestCompressedPixel(std::span<const std::uint8_t> block, std::uint64_t bitIndex, int rowBytes);

}  // namespace bitmaps
