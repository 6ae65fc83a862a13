// Offscreen canvases (`OffscreenCanvas`, class 15): canvases with a bitmap of their own that
// belongs to no window, used to keep a picture of a view and copy it back quickly
// (`CopyCanvas`). They are buffered and have no window; their device origin is the bitmap's
// bottom-left corner, so a point at port height p lies at device y = −p.
//
// `QKCanvas` (class 174) is a window canvas marked buffered (see canvas_messages.cpp).
#pragma once

#include <memory>

#include "ui/framework/canvas/canvas.h"

namespace ui::framework {

// A canvas of w × h pixels, origin (0, 0), scale 1. With `compatible` the bitmap has the
// colours of the graphics state's current canvas; without it, it is monochrome. Raises -1100
// when no bitmap of that size can be made (including a zero size).
std::shared_ptr<Canvas> NewOffscreenCanvas(int width, int height, bool compatible);
// A canvas the size of `r` (16.16 port rectangle) with the given parameters, erased to white.
std::shared_ptr<Canvas> NewOSCanvasFromParms(Fixed ox, Fixed oy, Fixed sx, Fixed sy, const Rect& r);
// A canvas the size of the reference canvas's port rectangle with its parameters; colour or
// monochrome.
std::shared_ptr<Canvas> NewBufferCanvas(const Canvas& reference, bool colour);
// Fills the port rectangle's pixels with white.
void EraseOffscreen(Canvas& canvas);

// Copies pixels from a user rectangle of `source` to the user point (lower-left corner) of
// `dest`; modes 0 copy, 1 invert, 2 and, 3 or, negative: the raster operation −mode. Answers
// the blit's result.
int CopyCanvas(Canvas& source, Canvas& dest, const Rect& userRect, Fixed x, Fixed y, int16_t mode);

}  // namespace ui::framework
