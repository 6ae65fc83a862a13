// The library's one-bit image. Pixel (x, y) is bit 0x80 >> (x % 8) of byte
// y * rowBytes + x / 8; rows are padded to 16 bits and row 0 is the bottom row. Strike
// images hold 1 for ink, a glyph's own bitmap holds 0 for ink. Freshly allocated pixels
// hold the pattern 0x55 in every byte.
#pragma once

#include <cstdint>

#include "fontlib/outline/library_error.h"

namespace fontlib {

// The LibraryError code raised when an image or array cannot get its memory.
constexpr int kArrayErrorNoMemory = 2005;

class IMAGE {
 public:
  uint8_t owns = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t rowBytes = 0;
  int32_t size = 0;
  uint8_t* data = nullptr;

  IMAGE() { Reset(); }
  IMAGE(const IMAGE& other);
  IMAGE& operator=(const IMAGE& other);
  virtual ~IMAGE() { Free(); }

  // Forgets everything without freeing.
  virtual void Reset();
  // Frees owned data, then Reset.
  virtual void Free();
  virtual void SetSize(int32_t w, int32_t h);
  virtual void Attach(int32_t w, int32_t h, uint8_t* pixels, uint8_t takeOwnership);
  // Fresh owned pixels filled with 0x55; raises kArrayErrorNoMemory (after a reset) when
  // the memory is refused.
  virtual void Allocate(int32_t w, int32_t h);
  virtual void CopyTo(IMAGE* other) const;
  // Hands the pixels over to `other`; this image ends up empty.
  virtual void MoveTo(IMAGE* other);
  // Nonzero outside the image or where the bit is 1.
  virtual int GetPixel(int32_t x, int32_t y) const;
  virtual void SetPixel(int32_t x, int32_t y, int32_t value);

  void Clear() { Reset(); }
  void CopyFrom(const IMAGE* other) {
    if (other != nullptr && other != this) other->CopyTo(this);
  }
  int IsEmpty() const { return width == 0 || height == 0 || data == nullptr; }
  void Fill(int32_t value);
  void Invert();
  // Sets (value's low byte nonzero) or clears pixels x0..x1 of row y, clamped to the row.
  void SetSpan(int32_t x0, int32_t y, int32_t x1, int32_t value);
  // The rows and columns holding a 0 bit; padding bits count as 1. Without any, left and
  // bottom stay 0x7FFF and right and top -0x7FFF.
  void InkBounds(int32_t* left, int32_t* bottom, int32_t* right, int32_t* top) const;

  // Counted in 64 bits: a width near the largest int still has a row size that fits.
  static int32_t RowBytesFor(int32_t w) { return static_cast<int32_t>((int64_t{w} + 15) / 16 * 2); }
};

}  // namespace fontlib
