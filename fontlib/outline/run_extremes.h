// Whether a cubic that stands for a run of quadratic pieces keeps the run's extremes, so that
// an outline's box survives the conversion.
#pragma once

#include "fontlib/outline/points.h"
#include "fontlib/outline/segments.h"

namespace fontlib {

// The run is run[0] (on-curve), off-curve points run[1..k] and the on-curve `end`; its pieces
// meet at the implied on-curve points between neighbouring off-curve points, not rounded.
// Answers whether each side of the cubic's box (its ends and its extremes, exactly) lies
// within `slack` of the same side of the pieces' box, neither beyond it nor short of it.
bool CubicKeepsRunBox(const CURVE& c, const POINT* run, int k, const POINT& end, double slack);

}  // namespace fontlib
