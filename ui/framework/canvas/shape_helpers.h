// Rectangles filled or framed, filled with a colour, and the pens of drag feedback, drawn
// through the graphics state in 16.16 user coordinates (rectangles x1, y1, x2, y2 in a Rect's
// fields).
#pragma once

#include <cstdint>
#include <optional>

#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"

namespace ui::framework {

// Fills the rectangle with the current colour, or strokes its frame.
void FillOrFrameRect(const Rect& r, bool fill);
void FillOrFrameRect(Fixed x1, Fixed y1, Fixed x2, Fixed y2, bool fill);
// Fills the rectangle with the colour (a COLORREF: red in the low byte), or without one with the
// selection colour (red 0xCC, green 0xDC, blue 0xFF); the current colour is put back after.
void FillRectWithColour(const Rect& r, std::optional<uint32_t> colour);
// White (grey level 1) with a line width of 3 device units.
void SetWhiteFeedbackPen();
// Black, with a new path started at the point.
void StartBlackFeedbackPath(Fixed x, Fixed y);

}  // namespace ui::framework
