/*
 * Plain arithmetic places the panes below the band, keeps scroll origins in range and snaps a
 * window size; nothing is stored here, and callers pass in the bar sizes.
 */
#include "app/bitmaps/bitmap_window_layout.h"

#include <algorithm>
#include <cstdint>

namespace bitmaps {

// At 670 by 400 with 17-pixel bars the pixel view is {0, 54, 653, 383}; the max calls keep it at
// least one pixel wide and high.
BitmapWindowLayout BitmapWindowFrames(int width, int height, int sh, int sv) {
  constexpr int kBand = 54, kBarStart = 14;
  const int bottom = std::max(height - sh, kBand + 1), right = std::max(width - sv, 1);
  return {{0, kBand, right, bottom},
          {kBarStart, bottom, std::max(right, kBarStart + 1), height},
          {right, kBand, width, bottom},
          {0, bottom, std::max(sh - 2, 1), height}};
}

Fixed KeepInScrollRange(Fixed origin, Fixed visible, int low, int high) {
  // Whole units: the last origin that still shows the high edge, rounded down.
  const Fixed lowest = low << 16, highest = ((high << 16) - visible) & ~0xFFFF;
  // std::clamp needs its low bound at or below its high one, so a view wider than the range must
  // leave here.
  if (highest < lowest) return lowest;
  return std::clamp(origin, lowest, highest);
}

int ScrolledPosition(int position, int page, int track, WORD code, int count) {
  switch (code) {
    case SB_LINEUP: return position - count;
    case SB_LINEDOWN: return position + count;
    case SB_PAGEUP: return position - std::max(page, 1);
    case SB_PAGEDOWN: return position + std::max(page, 1);
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: return track;
    case SB_TOP: return INT32_MIN / 2;
    case SB_BOTTOM: return INT32_MAX / 2;
    default: return position;
  }
}

RECT PreviewBox(int band_height) { return {12, 10, 44, band_height - 10}; }

FixedPoint SnapBitmapWindowSize(FixedPoint size, Fixed scale, int horizontal_bar_height, int vertical_bar_width) {
  const Fixed sh = horizontal_bar_height << 16, sv = vertical_bar_width << 16;
  const auto whole_pixels = [&](Fixed extent) { return FixedMultiply(FixedRoundFixed(FixedDivide(extent, scale)), scale); };
  // At scale 8 with 17-pixel bars, width 670 leaves 653, or 81.625 magnified pixels, rounded to
  // 82: 656 + 17 - 1 = 672.
  return {whole_pixels(size.x - sh) + sh - (1 << 16), whole_pixels(size.y - sv - (44 << 16)) + sv + (43 << 16)};
}

}  // namespace bitmaps
