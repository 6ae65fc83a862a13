// The overlap merge of a composite path: its on-curve points snapped to a fine grid, its
// contours of more than one distinct point merged by the curve engine, the merged contours
// appended to its list in their place.
#pragma once

#include "runtime/core/object.h"

// The grid the on-curve points are snapped to before overlaps are merged (1/800 unit).
inline constexpr double kOverlapMergeGrid = 0.00125;

// Merges the overlapping contours of the composite; `even_odd` picks the even-odd fill rule,
// otherwise non-zero. Components, nested composites and contours of one point stay.
void CompPathRemoveOverlap(ObjRef composite, bool even_odd);
// Deletes triples whose on-curve point equals the one before, the handle leaving each going
// to the point kept; true when more than one triple is left.
bool PathRemoveRepeatedPoints(ObjRef path);
