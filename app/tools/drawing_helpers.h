// Small drawing helpers of the outline marks on the current canvas of the graphics state:
// marker pictures centred on a point, drag frames and point labels, all sized in device
// pixels whatever the zoom. Points are in the current user space (glyph units). The rings
// around points and the growing of a rectangle by the handle size are the framework's
// (ui/framework/canvas/drawing_helpers.h).
#pragma once

#include <string_view>

#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"

// Saves the graphics state for the scope's life and restores it however the scope ends.
class GraphicsStateScope {
 public:
  GraphicsStateScope();
  ~GraphicsStateScope();
  GraphicsStateScope(const GraphicsStateScope&) = delete;
  GraphicsStateScope& operator=(const GraphicsStateScope&) = delete;
};

// A marker picture (kinds of marker_pictures.h) centred on the point.
void DrawPointMarker(int kind, Fixed x, Fixed y, bool border);
// A one-pixel line in the current colour, over a three-pixel white line when `border`.
void DrawDragFrame(FixedPoint from, FixedPoint to, bool border);
// Text 9 pixels right of and below the point in a 12-pixel font; answers its box.
Rect DrawPointLabel(std::string_view text, Fixed x, Fixed y);
// The width in device pixels of the text in the labels' face at `size` pixels; 0 without a
// canvas.
double LabelTextWidth(std::string_view text, double size);
// A label centred on the point: a white box one pixel larger than the text on its left, top
// and right, the text in black at `size` pixels, the box's outline; answers the box.
Rect DrawBoxedLabel(std::string_view text, FixedPoint centre, double size);
// The rectangle spanned by two points, edges ordered.
Rect OrderedRect(FixedPoint a, FixedPoint b);
// Strokes the rectangle (user space) in 50% grey with the thinnest line, the graphics state
// kept as it was.
void StrokeGreyRect(const Rect& r);
// Fills the rectangle (user space) in the current colour as a path, so that it reaches every
// kind of canvas the same way.
void FillUserRect(const Rect& r);
// A distance of device pixels in user units along x and y (absolute values).
FixedPoint PixelsToUser(Fixed pixels);
