// A cheap test that rules out fitting one cubic to a run of quadratic pieces before the
// expensive tangent fit is tried.
#pragma once

#include "fontlib/outline/points.h"
#include "fontlib/outline/segments.h"

namespace fontlib {

// The run is run[0] (on-curve), off-curve points run[1..k] and the on-curve `end`; its
// pieces meet at the implied on-curve points between neighbouring off-curve points.

// The fitter's check of a cubic against the run: every quadratic piece must stay within the
// squared distance `bound` of the cubic's part over the piece's share of the parameter range
// (its ends and its two control-point tests).
bool CubicFitsRun(const CURVE& c, const POINT* run, int k, const POINT& end, double bound);

// Answers true only when no cubic from run[0] to `end` whose handles are whole units and lie
// along run[1] - run[0] and run[k] - end (each within the rounding the fitter's handles get)
// passes CubicFitsRun. Bounds on the handles come first; when they leave few handles, each
// pair of them is checked. A false answer says nothing.
bool NoTangentCubicFits(const POINT* run, int k, const POINT& end, double bound);

}  // namespace fontlib
