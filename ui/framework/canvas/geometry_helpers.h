// Conversions between the window layer's integer pixel rectangles and points (Y down) and
// the framework's 16.16 rectangles (x0, y0, x1, y1, held in a Rect's fields in that order)
// and points (Y up). Rounding is half away from zero; pixel values beyond ±32,768 hold at
// the ends of the 16.16 range.
#pragma once

#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"
#include "winapi/win_types.h"

namespace ui::framework {

// (left, bottom, right, top), each as 16.16.
Rect FixedRectFromRect(const RECT& r);
FixedPoint FixedPointFromInts(int x, int y);
// A client rectangle turned Y-up against the client height (16.16).
Rect FixedRectFromClientRect(Fixed height, const RECT& r);
FixedPoint FixedPointFromClient(Fixed height, int x, int y);
// Each coordinate rounded, then ordered: left <= right, top <= bottom.
RECT RectFromFixedRect(const Rect& r);
POINT PointFromFixed(Fixed x, Fixed y);
// A Y-up 16.16 rectangle as a client rectangle against the client height.
RECT ClientRectFromFixedRect(int height, const Rect& r);
RECT ClientRectFromFixedRectAtFixedHeight(Fixed height, const Rect& r);
POINT ClientPointFromFixed(Fixed height, Fixed x, Fixed y);
// Both corners from screen to the window's client coordinates; false for a null rectangle.
BOOL ScreenRectToClient(HWND window, RECT* r);
// Swaps the x values and the y values of an integer rectangle (x1, y1, x2, y2 in a Rect's
// fields) where needed, so that x1 <= x2 and y1 <= y2.
void OrderRect(Rect& r);
// Moves the end points of the segment a-b that lie outside the rectangle onto its nearer edge,
// along y (or, with `alongX`, along x); false, with nothing moved, when both ends lie beyond the
// same edge.
bool KeepSegmentInsideRect(POINT& a, POINT& b, const RECT& r, bool alongX);
// The procedure callers pass where a callback is required and nothing is to happen.
void EmptyCallback(...);

}  // namespace ui::framework
