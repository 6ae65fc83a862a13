// potrace's library as a peer of Auto Trace: the same one-bit pixels traced and fitted by
// potrace with its default parameters, for comparing the quality and the speed of the two.
#pragma once

#include <potracelib.h>

#include <vector>

#include "geometry/engine/bez_types.h"
#include "model/bitmaps/mono_bitmap.h"

namespace bitmaps {

// The pixels in potrace's layout (words of the native size, the leftmost pixel in the most
// significant bit, scanline 0 at the bottom), made once so that timing covers the trace alone.
class PotraceImage {
 public:
  explicit PotraceImage(const MonoBitmap& pixels);
  const potrace_bitmap_t& Bitmap() const { return bitmap_; }
  // Glyph-space place of the bottom-left pixel.
  int Left() const { return left_; }
  int Bottom() const { return bottom_; }

 private:
  std::vector<potrace_word> words_;
  potrace_bitmap_t bitmap_{};
  int left_ = 0, bottom_ = 0;
};

// Traces the image with potrace's default parameters and appends its closed curves to `path`
// (when not null) in glyph space, the pixel at column x and row y covering the unit square
// from (x, y). Answers the number of curves, -1 when potrace fails.
int PotraceTrace(const PotraceImage& image, BezPath* path);

}  // namespace bitmaps
