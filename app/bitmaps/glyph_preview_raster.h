// The glyph preview image (44 x 42 pixels, the em between margins of 15 % of the height, the
// glyph's box centred across) drawn by the glyph rasteriser straight into its 32-bit block:
// the glyph's fill in its gray on white. The font window's cells and the preview cache both
// take their images from here; a style that strokes its outline is drawn through GDI+.
#pragma once

#include <cstdint>
#include <vector>

#include "model/bitmaps/glyph_preview.h"
#include "runtime/core/object.h"

namespace bitmaps {

// Whether the style is drawn here (it fills or draws nothing, without a stroke).
bool RasterDrawsStyle(const PreviewStyle& style);

// The block: format 0, width 44, height 42, then the pixels bottom row first, each 0x00RRGGBB.
std::vector<uint32_t> RasterPreviewBlock(const PreviewGlyph& glyph, const PreviewStyle& style);
// The same image as gray levels, one byte a pixel, top row first.
std::vector<uint8_t> RasterPreviewGray(const PreviewGlyph& glyph, const PreviewStyle& style);
// The same gray image of the path, walked straight into the rasteriser: `glyph` gives the box,
// the width and the em, its contours are not read.
std::vector<uint8_t> RasterPathGray(ObjRef path, const PreviewGlyph& glyph,
                                    const PreviewStyle& style);
// The same written into `gray`, kPreviewWidth x kPreviewHeight bytes.
void RasterPathGrayInto(ObjRef path, const PreviewGlyph& glyph, const PreviewStyle& style,
                        uint8_t* gray);

}  // namespace bitmaps
