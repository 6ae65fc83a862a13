// FreeType as an independent judge of outlines: engine paths rasterised with FreeType's
// anti-aliasing rasteriser, and FreeType's own stroker applied to the same path.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/engine/bez_types.h"

struct GrayRaster {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> coverage;  // rows from the top
};

// Where and how large paths are drawn: outline units inside `frame` at `scale` pixels per unit,
// with a margin of pixels around.
struct RasterFrame {
  BezBox frame;
  double scale;
  int margin;
};

// The path filled with the non-zero or the even-odd rule.
GrayRaster RasterizePath(BezPath* path, const RasterFrame& f, bool even_odd);

// FreeType's stroker: the path's contours stroked with the given half width, join (engine join
// code), miter limit and cap (engine cap code); `opened` strokes every contour as open.
GrayRaster RasterizeFreeTypeStroke(BezPath* path, const RasterFrame& f, double half_width,
                                   int join, double miter_limit, int cap, bool opened);

// Pixels whose coverage differs by more than a quarter, and pixels inked in a.
struct RasterDifference {
  int differing = 0;
  int inked = 0;
};
RasterDifference CompareRasters(const GrayRaster& a, const GrayRaster& b);
