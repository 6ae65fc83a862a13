// Bitmaps drawn on the graphics state's canvas: a bitmap (through its transform) into a
// rectangle of user space, and 32-bit pixel blocks such as glyph previews. User rectangles
// are mapped to device pixels through the graphics state's matrix; drawing goes to the DC of
// the canvas the state draws on.
#pragma once

#include <cstdint>
#include <vector>

#include "model/bitmaps/bitmap_transform.h"
#include "runtime/numeric/rect.h"

namespace bitmaps {

// Draws the source rectangle of the bitmap's effective image (all of it when null) into the
// destination user rectangle (inclusive pixel bounds; the bitmap's own, mapped through its
// transform, when null). Inked pixels are drawn in the bitmap colour, clear ones leave the
// canvas. A transform that calls for a transformed image the bitmap lacks has it made
// first. Raises -108 when the canvas has no device context; answers whether every part
// was drawn.
bool BitmapToScreen(ObjRef bitmap, const GlyphRect* source, const GlyphRect* destination);
// Draws the whole bitmap where its transform puts it, moved by (x, y) user units.
bool BitmapImage(ObjRef bitmap, Fixed x, Fixed y);

// Draws a 32-bit pixel block (format 0, width, height, pixels bottom row first) at the
// device rectangle the user rectangle maps to, unscaled and cut to that rectangle; true when
// every row of that rectangle was drawn. A block shorter than its header claims draws nothing.
bool BitmapDrawDIB(const std::vector<uint32_t>& block, const Rect& rect);

// Hands BMToScreen and BMImage to the bitmap messages (InstallBitmapDrawing calls it).
void InstallScreenDrawing(BitmapDrawingService& service);

}  // namespace bitmaps
