// The one-bit image in glyph space: a rectangle of pixels (y grows upwards, one pixel per
// unit) stored as rows of bits in the monochrome GDI stride, and the pixel operations that
// work on the bits directly.
//
// Bounds are 16.16 coordinates of the corner pixels, all inclusive: the pixel in column
// `left` and row `top` is the first pixel of the data. Row 0 is the top row; bit c of a row
// (mask 0x80 >> c % 8 in byte c / 8) is column left + c. A set bit is an inked pixel.
// rowBytes is 2 * floor((W + 16) / 16) for a column span W = right - left, so rows are whole
// 16-bit words. An empty bitmap has no rows, rowBytes 0 and the canonical empty bounds.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "runtime/numeric/fixed.h"

namespace bitmaps {

// Glyph-space rectangle, 16.16, inclusive corners, y up. Empty when right < left or
// top < bottom.
struct GlyphRect {
  Fixed left, bottom, right, top;
  bool IsEmpty() const { return right < left || top < bottom; }
  friend bool operator==(const GlyphRect&, const GlyphRect&) = default;
};

inline constexpr Fixed kWhole = 0x10000;
inline constexpr GlyphRect kEmptyBounds{32767 * kWhole, 32767 * kWhole, -32767 * kWhole,
                                        -32767 * kWhole};

// Pixel modes of the drawing operations: 0 and 1 set, 2 inverts, 3 clears; any other value
// changes nothing (the bitmap is still grown).
enum PixelMode : int { kModeSet = 1, kModeInvert = 2, kModeClear = 3 };

// Bytes per row for a column span of `span` (one less than the number of columns).
int RowBytesForSpan(int32_t span);
// Sets, in the row `to`, the columns [first, end) that are inked in the row `from` (of
// `from_bytes` bytes) at column - dx, a byte at a time; bytes outside `from` read as clear.
void CopyColumns(const uint8_t* from, int from_bytes, uint8_t* to, int dx, int first, int end);

class MonoBitmap {
 public:
  MonoBitmap() = default;
  // Cleared pixels over the rectangle; null or empty gives an empty bitmap.
  explicit MonoBitmap(const GlyphRect* bounds) { SetBounds(bounds); }

  const GlyphRect& Bounds() const { return bounds_; }
  int RowBytes() const { return row_bytes_; }
  int Rows() const { return rows_; }
  int Columns() const;
  bool HasNoPixels() const { return rows_ == 0; }
  std::span<uint8_t> Bits() { return bits_; }
  std::span<const uint8_t> Bits() const { return bits_; }
  uint8_t* Row(int r) { return bits_.data() + static_cast<size_t>(r) * row_bytes_; }
  const uint8_t* Row(int r) const { return bits_.data() + static_cast<size_t>(r) * row_bytes_; }

  // Reallocates cleared pixels for the rectangle (null or empty: the empty bitmap).
  void SetBounds(const GlyphRect* bounds);
  // Moves the bitmap without touching the pixels; the caller keeps the size equal.
  void SetBBox(const GlyphRect& bounds) { bounds_ = bounds; }
  // Bounds with the outer edges of the pixels when `inclusive` is false.
  GlyphRect BBox(bool inclusive) const { return BBoxOf(bounds_, inclusive); }
  static GlyphRect BBoxOf(const GlyphRect& bounds, bool inclusive);
  // New bounds keeping every pixel that lies in both at the same coordinates.
  void Resize(const GlyphRect& bounds);
  // Grows the bounds to include both points (the rectangle they span when empty).
  void ExtendToInclude(Fixed ax, Fixed ay, Fixed bx, Fixed by);
  // Shrinks the bounds to the inked pixels; an all-clear bitmap becomes empty.
  void Minimize();

  bool IsAllClear() const;
  void Invert();

  void Pixel(Fixed x, Fixed y, int mode);
  void HLine(Fixed x, Fixed y, Fixed length, int mode);
  void VLine(Fixed x, Fixed y, Fixed length, int mode);
  void Line(Fixed x1, Fixed y1, Fixed x2, Fixed y2, int mode);
  void FillRect(const GlyphRect& rect, int mode);

  // Whether the pixel under the point is inked. With `centred` false the point addresses the
  // pixel whose unit square holds it; a point outside the bitmap answers false.
  bool TestPixel(Fixed x, Fixed y, bool centred) const;
  // The pixel of whole column x and row y, false outside.
  bool At(int32_t x, int32_t y) const;

  // Applies the mode to columns c0..c1 (inclusive, c0 <= c1, inside the row) of row r.
  void ApplyRun(int r, int c0, int c1, int mode);

  // Whole-pixel edges of the bounds.
  int32_t LeftPixel() const { return FixedRound(bounds_.left); }
  int32_t TopPixel() const { return FixedRound(bounds_.top); }

  friend bool operator==(const MonoBitmap&, const MonoBitmap&) = default;

 private:
  void ApplyBit(uint64_t bit, int mode);

  GlyphRect bounds_ = kEmptyBounds;
  int row_bytes_ = 0;
  int rows_ = 0;
  std::vector<uint8_t> bits_;
};

}  // namespace bitmaps
