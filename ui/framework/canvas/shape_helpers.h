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
// Fills the rectangle with the colour (0xRRGGBB), or without one with the selection colour
// (RGB 0xCC, 0xDC, 0xFF); the current colour is put back after.
void FillRectWithColour(const Rect& r, std::optional<uint32_t> rgb);
// White (grey level 1) with a line width of 3 device units.
void SetWhiteFeedbackPen();
// Black, with a new path started at the point.
void StartBlackFeedbackPath(Fixed x, Fixed y);

}  // namespace ui::framework
