// Icons and bitmaps drawn in device pixels (no transformation) on the DC of the graphics
// state's current canvas.
#pragma once

#include "winapi/gdi_types.h"
#include "winapi/win_types.h"

namespace ui::framework {

// Loads the icon resource at its default size, draws it stretched into the rectangle and
// frees it; 0 when it cannot be loaded.
int DrawIconResource(int iconId, int x1, int y1, int x2, int y2);
int DrawIconInRect(HICON icon, int x1, int y1, int x2, int y2);
// Copies the bitmap's top-left (x2 − x1) × (y2 − y1) pixels, leaving out `transparent`;
// 0 when the canvas has no DC or the bitmap cannot be selected.
int DrawBitmapTransparent(HBITMAP bitmap, int x1, int y1, int x2, int y2, COLORREF transparent);
// Draws the bitmap resource whole with its top-left at (x, y), leaving out `transparent` by the
// mask method: the bitmap combined in by exclusive or, a mask (white where the colour is) by
// and, and the bitmap by exclusive or again. 0 when it cannot be loaded or there is no DC.
int DrawTransparentBitmapResource(int bitmapId, int x, int y, COLORREF transparent);
// Copies the bitmap's top-left (x2 − x1) × (y2 − y1) pixels into the rectangle, or with `alpha`
// below 255 blends them in at that constant opacity; 0 when the canvas has no DC or the bitmap
// cannot be selected.
int CopyOrBlendBitmap(HBITMAP bitmap, int x1, int y1, int x2, int y2, int alpha);

}  // namespace ui::framework
