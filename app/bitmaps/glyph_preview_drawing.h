// Drawing glyph previews through GDI+: a glyph fitted into a device rectangle, and the
// 44 x 42 preview images kept in the preview cache.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "model/bitmaps/glyph_preview.h"
#include "winapi/gdi.h"

namespace bitmaps {

// The 32-bit block of a GDI bitmap: format 0, width, height, then the pixels bottom row
// first. Empty when the bitmap has no size or the copy comes back short.
std::vector<uint32_t> BitmapDIBFromHBITMAP(HBITMAP bitmap);

struct DrawInRect {
  int left, top, right, bottom;  // whole device pixels
  bool fit_horizontally = false, fit_vertically = false;
  std::optional<double> fill_gray{}, stroke_gray{};  // the style's when absent
  bool fill = true, stroke = true;
  bool vertical_mode = false;
};
struct DrawnSize {
  int width = 0, height = 0;  // the advance and vertical extent in device pixels
};

// Where the glyph goes in the rectangle: device x = x + scale × outline x, device y =
// y − scale × outline y; a scale of 0 when nothing can be drawn.
struct Placement {
  double scale = 0, x = 0, y = 0;
  DrawnSize size;
};
Placement PlaceInRect(const PreviewGlyph& glyph, const DrawInRect& rect);

// Draws the glyph fitted into the rectangle of `dc` (only measures when dc is null).
DrawnSize DrawCharInRect(HDC dc, const PreviewGlyph& glyph, const PreviewStyle& style, const DrawInRect& rect);

// Renders the glyph on white, 6 pixels above and below the em, and keeps the block for
// the character in the cache; false when the drawing surface cannot be made.
bool MakeGlyphPreview(PreviewCache& cache, ObjRef character, const PreviewGlyph& glyph, const PreviewStyle& style);
// The preview of the outline character, kept in the process's cache for the display
// character: the old one is dropped (marking it out of date) and bit 6 of the display
// character's `flags` is cleared once the new one is kept.
bool MakeGlyphPreview(ObjRef display_character, ObjRef outline_character);

}  // namespace bitmaps
