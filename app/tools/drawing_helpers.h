// Small drawing helpers of the outline marks on the current canvas of the graphics state:
// marker pictures centred on a point, rings, drag frames and point labels, all sized in
// device pixels whatever the zoom. Points are in the current user space (glyph units).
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

// Half the size of a marker picture plus a pixel, in device pixels.
inline constexpr int kHandlePixels = 5;

// A marker picture (kinds of marker_pictures.h) centred on the point.
void DrawPointMarker(int kind, Fixed x, Fixed y, bool border);
// Rings around a point: kind 0 a dotted square 5 pixels out, 1 a circle of 12 pixels'
// radius, 2 circles of 12 and 16 pixels. Drawn in grey 127; answers the area covered.
Rect DrawPointRing(int kind, Fixed x, Fixed y);
// A one-pixel line in the current colour, over a three-pixel white line when `border`.
void DrawDragFrame(FixedPoint from, FixedPoint to, bool border);
// Text 9 pixels right of and below the point in a 12-pixel font; answers its box.
Rect DrawPointLabel(std::string_view text, Fixed x, Fixed y);
// Fills the rectangle (user space) in the current colour as a path, so that it reaches every
// kind of canvas the same way.
void FillUserRect(const Rect& r);
// Grows the rectangle by the handle size mapped into user space.
void OutsetRectByHandle(Rect& r);
// A distance of device pixels in user units along x and y (absolute values).
FixedPoint PixelsToUser(Fixed pixels);
