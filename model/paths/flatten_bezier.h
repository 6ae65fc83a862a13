// Flattening of a cubic into straight pieces, for drawing and for the kerning zones.
#pragma once

#include <cstdint>

#include "runtime/numeric/fixed.h"

inline constexpr int kFlattenMaxPoints = 64;

// Cuts the cubic from (x0, y0) through the controls to (x3, y3) by repeated halving (at most
// 6 levels) until the controls lie within about one unit of the chord, judged on coordinates
// rounded to whole units, and writes the end point of each piece in order; the last point is
// the curve's end. `out` has room for kFlattenMaxPoints points. Returns the number written.
int16_t FlattenBezierFixed(FixedPoint* out, Fixed x0, Fixed y0, Fixed x1, Fixed y1, Fixed x2,
                           Fixed y2, Fixed x3, Fixed y3);
