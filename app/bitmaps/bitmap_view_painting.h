// The bitmap window's pixel view drawn onto a device context: the guide layer (white, the
// strike's metric lines and the glyph's outline) ANDed onto the pixel layer (white, the inked
// pixels with the pixel grid above 2x, the floating paste and the selection), so the guides
// show through the white and under the ink; the Ruler's line and label over both.
#pragma once

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "winapi/win_types.h"

namespace bitmaps {

struct PixelViewPicture {
  RECT area{};         // client pixels of the view
  FixedPoint origin{};  // the glyph point at the area's bottom-left corner, whole units
  Fixed scale = 0x10000;  // a magnification level
  ObjRef strike = kNullObject;
  ObjRef character = kNullObject;  // the bitmap character (its advance is a guide)
  ObjRef outline = kNullObject;    // the outline character drawn behind, or none
  ObjRef bits = kNullObject;       // what is shown as the glyph's pixels and floating paste
  ObjRef paste = kNullObject;
  bool guides = true;
};

// Draws the picture into its area of `dc`, a device context of `width` x `height` pixels.
void PaintPixelView(HDC dc, int width, int height, const PixelViewPicture& picture);

}  // namespace bitmaps
