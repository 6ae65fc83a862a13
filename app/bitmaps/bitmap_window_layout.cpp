#include "app/bitmaps/bitmap_window_layout.h"

namespace bitmaps {

RECT PreviewBox(int band_height) { return {12, 10, 44, band_height - 10}; }

FixedPoint SnapBitmapWindowSize(FixedPoint size, Fixed scale, int horizontal_bar_height, int vertical_bar_width) {
  const Fixed sh = horizontal_bar_height << 16, sv = vertical_bar_width << 16;
  const auto whole_pixels = [&](Fixed extent) { return FixedMultiply(FixedRoundFixed(FixedDivide(extent, scale)), scale); };
  return {whole_pixels(size.x - sh) + sh - (1 << 16), whole_pixels(size.y - sv - (44 << 16)) + sv + (43 << 16)};
}

}  // namespace bitmaps
