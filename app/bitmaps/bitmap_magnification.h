// The bitmap view's magnification: the seven levels 1× to 64×, a scale snapped down to a
// level, the steps of Zoom in and Zoom out, the items of the magnification submenu, the
// wheel's steps and the scale that fits a glyph's box into the window.
#pragma once

#include <cstdint>

#include "model/bitmaps/mono_bitmap.h"
#include "runtime/numeric/fixed.h"

namespace bitmaps {

inline constexpr int kMagnifyLevels = 7;
// Items of the magnification submenu after the seven levels.
inline constexpr int kMagnifyItemAtOrBelow = 7;
inline constexpr int kMagnifyItemAbove = 8;
inline constexpr int kMagnifyItemZoomIn = 10;
inline constexpr int kMagnifyItemZoomOut = 11;

// The scale of level item 0..6 (1, 2, 4 … 64).
Fixed MagnifyLevelScale(int item);
// The scale snapped down to a level (below 2 gives 1, 64 and above give 64).
Fixed SnapToMagnifyLevel(Fixed scale);
// The level item (0..6) of a snapped scale.
int MagnifyLevelItem(Fixed scale);
// The scale a submenu item asks for at the current scale: a level, the level at or below the
// scale, the next level above it, or Zoom in (strictly above, 64 at the top) and Zoom out
// (strictly below, 1 at the bottom).
Fixed MagnifyItemScale(int item, Fixed current);
// The submenu item the wheel moves to from `item` by `steps`, kept to the levels.
int WheelMagnifyItem(int item, int steps);
// The level that fits the box (outer pixel edges) into 90% of the frame's width and height,
// the smaller of the two; a side of no extent allows 64×.
Fixed FitMagnification(const GlyphRect& box, Fixed frame_width, Fixed frame_height);

}  // namespace bitmaps
