// Where the bitmap window puts things: the information bar's labels, dividing line, position
// field and button along the 54-pixel band, the preview's box, and the window size snapped to
// whole magnified pixels.
#pragma once

#include "runtime/numeric/fixed.h"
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

// The preview's white box inside its 44 x 54 pane: 12 pixels in from the left, 10 from the top
// and the bottom.
RECT PreviewBox(int band_height);

// A proposed client size (16.16) snapped so that the pixel area shows whole magnified pixels at
// the scale: height = k·s + sv + 43, width = k·s + sh − 1 for whole k.
FixedPoint SnapBitmapWindowSize(FixedPoint size, Fixed scale, int horizontal_bar_height, int vertical_bar_width);

}  // namespace bitmaps
