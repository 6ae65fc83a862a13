// Filling a graphics path on an image surface through the glyph rasteriser: the path's
// coverage mask over the part of the surface it can reach, composited in the colour with
// the "over" operator (as an anti-aliased fill of the path would be). Clips of rectangles
// of whole pixels narrow the mask; any other clip is applied through Cairo with the mask.
#pragma once

#include <cairo.h>

#include "postscript/graphics/graphics_objects.h"

namespace graphics {

struct CoverageColour {
  double red, green, blue, alpha;  // 0 to 1
};

// False when the surface is not a 32-bit image, the path reaches over more than 2^22 of its
// pixels or the memory of a clipped mask cannot be had (nothing is painted then).
bool FillPathCoverage(cairo_surface_t* surface, const GraphicsPath& path, const GraphicsClip* clip,
                      const CoverageColour& colour, bool evenOdd);

}  // namespace graphics
