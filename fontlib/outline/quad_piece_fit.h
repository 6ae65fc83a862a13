// How closely a quadratic piece (q0, q1, q2) follows the part (s0, s1, s2, s3) of a cubic it
// stands for. The spline converter checks one piece against a part of a cubic; the quadratic-
// run fitter checks a whole run of pieces against one cubic. Both use these definitions, so
// that they answer alike to the last bit.
//
// The piece raised to a cubic has the inner control points (q0 + 2·q1) / 3 and
// (2·q1 + q2) / 3. It fits when, within the squared distance `bound`,
//   - the errors at its ends, e0 = s0 - q0 and e3 = s3 - q2, and
//   - next to each end, a quarter of that end's error plus three quarters of the error of
//     the inner control point beside it
// stay.
#pragma once

#include "fontlib/outline/points.h"

namespace fontlib {

// Whether the error at one end of the piece stays within the bound.
inline bool QuadPieceEndFits(const DPOINT& endError, double bound) {
  return !(endError.LengthSquared() > bound);
}

// Whether the error next to one end of the piece stays within the bound: `endError` is the
// error at that end, `partInner` the part's inner control point beside it, `end` and `control`
// the piece's end point there and its control point. The raised control point
// (end + 2·control) / 3 is the same number from either end, as addition is commutative.
inline bool QuadPieceInnerFits(const DPOINT& endError, const DPOINT& partInner, const DPOINT& end,
                               const DPOINT& control, double bound) {
  const DPOINT raised = end.Add(control.Scale(2)).Scale(1.0 / 3);
  return !(endError.Scale(0.25).Add(partInner.Subtract(raised).Scale(0.75)).LengthSquared() > bound);
}

}  // namespace fontlib
