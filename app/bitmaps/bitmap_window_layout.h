// Where the bitmap window puts things: the information bar's labels, dividing line, position
// field and button along the 54-pixel band, the preview's box, and the window size snapped to
// whole magnified pixels.
#pragma once

#include "runtime/numeric/fixed.h"
#include "winapi/controls/scrollbar.h"
#include "winapi/win_types.h"

namespace bitmaps {

// The information bar, x in client pixels from the bar's left edge (the bar starts right of
// the 44-pixel preview).
inline constexpr int kInfoLabelLeft = 20;        // the first label's box
inline constexpr int kInfoLabelWidth = 70;
inline constexpr int kInfoLabelSteps[] = {75, 80, 70, 70};  // the box moves right after each label
inline constexpr int kInfoDividerX = 315;
inline constexpr int kPositionFieldLeft = 338, kPositionFieldRight = 397;
inline constexpr int kPositionPictureX = 395;

// The pixel view's scroll range in whole units.
inline constexpr int kBitmapViewLeft = -1023, kBitmapViewRight = 1024, kBitmapViewBottom = -511, kBitmapViewTop = 512;

// The parts of the client area below the 54-pixel band: the pixel view, the horizontal bar
// along the bottom from x = 14 to the vertical bar, the vertical bar along the right edge from
// the band down to the horizontal bar, and the lock box in the bottom-left corner (`sh` is the
// height of a horizontal bar, `sv` the width of a vertical one).
struct BitmapWindowLayout {
  RECT pixels, horizontal_bar, vertical_bar, lock;
};
BitmapWindowLayout BitmapWindowFrames(int width, int height, int sh, int sv);

// An origin (the first visible unit, whole) kept so that the visible extent reaches no further
// than the range [low, high] allows, the high edge within a unit; a view wider than the range
// keeps its low edge at `low`.
Fixed KeepInScrollRange(Fixed origin, Fixed visible, int low, int high);
// A scroll bar's new position for a scroll code: a line of `count` units, a page, the thumb's
// track position, or the ends; the caller keeps it in range.
int ScrolledPosition(int position, int page, int track, WORD code, int count);

// The preview's white box inside its 44 x 54 pane: 12 pixels in from the left, 10 from the top
// and the bottom.
RECT PreviewBox(int band_height);

// A proposed client size (16.16) snapped so that the pixel area shows whole magnified pixels at
// the scale: height = k·s + sv + 43, width = k·s + sh − 1 for whole k.
FixedPoint SnapBitmapWindowSize(FixedPoint size, Fixed scale, int horizontal_bar_height, int vertical_bar_width);

}  // namespace bitmaps
