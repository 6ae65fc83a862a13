// A cheap test that rules out fitting one cubic to a run of quadratic pieces before the
// expensive tangent fit is tried.
#pragma once

#include "fontlib/outline/points.h"

namespace fontlib {

// The run is run[0] (on-curve), off-curve points run[1..k] and the on-curve `end`; its
// pieces meet at the implied on-curve points between neighbouring off-curve points.
// Answers true only when no cubic from run[0] to `end` whose handles lie along
// run[1] - run[0] and run[k] - end (each within the rounding the fitter's handles get)
// passes the piece-by-piece check against the run within the squared distance `bound`:
// each piece's ends and its two control-point tests, as QUAD_RUN_FITTER checks them. A
// false answer says nothing.
bool NoTangentCubicFits(const POINT* run, int k, const POINT& end, double bound);

}  // namespace fontlib
