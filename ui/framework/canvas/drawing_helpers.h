// Drawing helpers the editor's views and tools share, over the graphics state and the focused
// canvas: bracketing a drawing sequence, the rubber-band line, point markers and point labels
// (drawn by exclusive or, so that drawing one again removes it), and growing a rectangle by
// the size of a handle. Coordinates are 16.16 user units; rectangles (x0, y0, x1, y1).
#pragma once

#include <cstdint>
#include <string>

#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"

namespace ui::framework {

// GSave then GNewPath; GRestore.
void DrawBegin();
void DrawEnd();

// Grows the rectangle by 4.5 device pixels on every side, in user units.
void OutsetRectByHandle(Rect& r);

// The straight line between two user points in the current colour; with `highlight`, over a
// white line 3 pixels wide one pixel up and left.
void DrawDragLine(Fixed x0, Fixed y0, Fixed x1, Fixed y1, bool highlight);

// A grey marker around a point: style 0 a dotted square of half size 5, 1 a circle of half
// size 12, 2 that circle inside one 4 pixels larger. `out` (when given) gets the marker's
// user rectangle.
void DrawPointMarker(Fixed x, Fixed y, int style, Rect* out);

// Label kinds.
inline constexpr int kLabelPoint = 0, kLabelHandleA = 1, kLabelHandleB = 2;
// The label text: "12: (3.0,4.5)", "a: (…)", "b", "(…)" or empty, by the two flags.
std::string PointLabelText(Fixed x, Fixed y, int kind, int16_t index, bool showIndex, bool showCoordinates);
// Draws the label 9 pixels right of and below the point, white on black by exclusive or;
// `out` gets {x + 9, y − 9, x + 9 + w, y − 9 + h}.
void DrawPointLabel(Fixed x, Fixed y, int kind, int16_t index, bool showIndex, bool showCoordinates, Rect* out);

}  // namespace ui::framework
