/*
 * Converts between Fixed scales, magnification levels and submenu items, all through one ascending
 * table. No state is kept here: callers pass in the current scale or item. Snapping rounds down,
 * and both the item lookup and the fit build on it, while the zoom steps search neighbouring pairs
 * of the table.
 */
#include "app/bitmaps/bitmap_magnification.h"

#include <algorithm>

namespace bitmaps {
namespace {

constexpr Fixed kLevels[kMagnifyLevels] = {1 * kWhole, 2 * kWhole, 4 * kWhole, 8 * kWhole,
                                           16 * kWhole, 32 * kWhole, 64 * kWhole};
constexpr Fixed kTop = 64 * kWhole;
constexpr Fixed kNinetyPercent = 0xE666;  // 0.9

// Level k+1 of the neighbouring pair with level k <= scale < level k+1, or none.
Fixed NextLevelAbove(Fixed scale, Fixed none) {
  for (int k = 0; k + 1 < kMagnifyLevels; ++k) {
    if (kLevels[k] <= scale && scale < kLevels[k + 1]) return kLevels[k + 1];
  }
  return none;
}

// Level k of the neighbouring pair with level k < scale <= level k+1, or none.
Fixed NextLevelBelow(Fixed scale, Fixed none) {
  for (int k = 0; k + 1 < kMagnifyLevels; ++k) {
    if (kLevels[k] < scale && scale <= kLevels[k + 1]) return kLevels[k];
  }
  return none;
}

}  // namespace

Fixed MagnifyLevelScale(int item) { return kLevels[std::clamp(item, 0, kMagnifyLevels - 1)]; }

Fixed SnapToMagnifyLevel(Fixed scale) {
  // Each bound is one unit below a level's Fixed value, so 64 (0x400000) passes here while 63.9
  // falls through to 32.
  if (scale > 0x3FFFFF) return kLevels[6];
  if (scale > 0x1FFFFF) return kLevels[5];
  if (scale > 0xFFFFF) return kLevels[4];
  if (scale > 0x7FFFF) return kLevels[3];
  if (scale > 0x3FFFF) return kLevels[2];
  if (scale < 0x20000) return kLevels[0];
  return kLevels[1];
}

int MagnifyLevelItem(Fixed scale) {
  const Fixed level = SnapToMagnifyLevel(scale);
  // The snapped value is itself a table entry, so the search cannot run off the end.
  return static_cast<int>(std::find(kLevels, kLevels + kMagnifyLevels, level) - kLevels);
}

Fixed MagnifyItemScale(int item, Fixed current) {
  if (item >= 0 && item < kMagnifyLevels) return kLevels[item];
  switch (item) {
    case kMagnifyItemAtOrBelow: {
      for (int k = kMagnifyLevels - 1; k >= 0; --k) {
        if (kLevels[k] <= current) return kLevels[k];
      }
      return kTop;
    }
    case kMagnifyItemAbove:
    case kMagnifyItemZoomIn:
      // At 3 this gives 4, at exactly 4 it gives 8, and at 64 no pair matches, so the fallback
      // keeps 64.
      return NextLevelAbove(current, kTop);
    case kMagnifyItemZoomOut:
      return NextLevelBelow(current, kLevels[0]);
    default:
      return current;
  }
}

int WheelMagnifyItem(int item, int steps) { return std::clamp(item + steps, 0, kMagnifyLevels - 1); }

Fixed FitMagnification(const GlyphRect& box, Fixed frame_width, Fixed frame_height) {
  const Fixed w = box.right - box.left, h = box.top - box.bottom;
  Fixed sx = kTop, sy = kTop;
  // A box 20 high in a frame 400 high gives about 18, which snaps to 16. A zero side skips the
  // division and keeps 64.
  if (h != 0) sy = FixedMulDiv(frame_height, kNinetyPercent, h);
  if (w != 0) sx = FixedMulDiv(frame_width, kNinetyPercent, w);
  return std::min(SnapToMagnifyLevel(sx), SnapToMagnifyLevel(sy));
}

}  // namespace bitmaps
