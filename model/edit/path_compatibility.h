// Compatibility of two paths for interpolation: each path gets on-curve points where the
// other has points at the same fraction of its length, so that both end with equal counts.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

// How far from a path a matched point may lie and still be inserted into its nearest segment.
inline constexpr Fixed kCompatibleInsertTolerance = 8 << 16;

// Inserts into each path the points that correspond, by relative arc length, to the other
// path's points. Nothing for a composite path or for equal triple counts. A path that
// flattens to nothing or past 32767 units raises kErrFlattenTooComplex, both paths unchanged.
void PathPairMakeCompatible(ObjRef a, ObjRef b);

// 1 right of and above the centre, 4 right and not above, 2 not right and above, 3 otherwise.
int16_t QuadrantOf(FixedPoint centre, FixedPoint point);
