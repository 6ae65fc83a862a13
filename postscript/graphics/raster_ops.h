// Raster operations Cairo does not have: the pixels a shape covers are combined with a pen
// colour by exclusive or, and, or, or set to black. The shape is first rendered without
// antialiasing into a one-byte mask, so every pixel is either in or out and an exclusive or
// drawn twice gives back exactly the pixels it started from.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>

namespace graphics {

enum class RasterOp { kCopy, kXor, kAnd, kOr, kBlack };

// Renders a coverage mask the size of `target`: `draw` builds and fills or strokes on the
// context it is given (the canvas's clip already applied, antialiasing off), then every
// covered pixel of `target` is combined with `rgb` (red in bits 16-23, as the image
// surface's pixels hold it) by `op`.
void PaintWithRasterOp(cairo_surface_t* target, RasterOp op, uint32_t rgb,
                       const std::function<void(cairo_t*)>& draw);

// Combines the pixels of a canvas rectangle (whole pixels, clipped to the surface) by `op`.
void CombineRect(cairo_surface_t* target, int left, int top, int right, int bottom, RasterOp op, uint32_t rgb);

}  // namespace graphics
