// Small antialiased pictures of outline glyphs: drawing a glyph fitted into a device
// rectangle through GDI+, and the per-character cache of 44 x 42 preview images.
//
// A cached preview is a 32-bit pixel block (format 0, width, height, then the pixels bottom
// row first). The cache is a side table of this process keyed by the character object: a
// block's address never travels in the character's tags, so nothing stale can be saved
// with a document or freed after reading one.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "model/bitmaps/scan_converter.h"
#include "runtime/core/object.h"
#include "winapi/gdi.h"

namespace bitmaps {

inline constexpr int kPreviewWidth = 44;
inline constexpr int kPreviewHeight = 42;

// What the preview draws of a glyph, in outline units.
struct PreviewGlyph {
  std::vector<ScanContour> contours;
  GlyphRect box = kEmptyBounds;  // bounding box
  Fixed width = 0;               // advance width
  Fixed vertical_extent = 0;     // advance in vertical mode
  Fixed ascent = 0, descent = 0; // the font's, descent positive below the baseline
};

// The glyph's style: fill mode 0 winding, 1 even-odd, 2 none; the stroke with its cap and
// join (0 flat/miter, 1 round, 2 square/bevel); grays from 0 (black) to 1 (white).
struct PreviewStyle {
  int fill_mode = 0;
  bool stroke = false;
  int cap = 0, join = 0;
  double fill_gray = 0, line_gray = 0;
  double stroke_width = 0;  // outline units
};

// The 32-bit block of a GDI bitmap: format 0, width, height, then the pixels bottom row
// first. Empty when the bitmap has no size or the copy comes back short.
std::vector<uint32_t> BitmapDIBFromHBITMAP(HBITMAP bitmap);

// Vertical scale = height / (|descent| + ascent) when height is not 0; horizontal scale =
// width / the advance width (when not 0).
void CharFitScales(const PreviewGlyph& glyph, double height, double width, double* vertical, double* horizontal);

struct DrawInRect {
  int left, top, right, bottom;  // whole device pixels
  bool fit_horizontally = false, fit_vertically = false;
  std::optional<double> fill_gray, stroke_gray;  // the style's when absent
  bool fill = true, stroke = true;
  bool vertical_mode = false;
};
struct DrawnSize {
  int width = 0, height = 0;  // the advance and vertical extent in device pixels
};

// Draws the glyph fitted into the rectangle of `dc` (only measures when dc is null).
DrawnSize DrawCharInRect(HDC dc, const PreviewGlyph& glyph, const PreviewStyle& style, const DrawInRect& rect);

// The process's preview cache.
class PreviewCache {
 public:
  // Renders the glyph on white, 6 pixels above and below the em, and keeps the block for
  // the character; false when the drawing surface cannot be made.
  bool MakeGlyphPreview(ObjRef character, const PreviewGlyph& glyph, const PreviewStyle& style);
  // The cached block, or null.
  const std::vector<uint32_t>* Find(ObjRef character) const;
  // Frees the character's block (once; a second drop does nothing).
  void Drop(ObjRef character);
  // Removes the block from the cache and hands it to the caller.
  std::vector<uint32_t> Forget(ObjRef character);
  size_t Size() const { return entries_.size(); }

 private:
  std::vector<std::pair<ObjRef, std::vector<uint32_t>>> entries_;
};
PreviewCache& CurrentPreviewCache();
void ResetPreviewCache();

}  // namespace bitmaps
