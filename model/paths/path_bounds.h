// Measuring a path by its walk: the bounding rectangle of the outline itself (end points and
// the extremes of its curves, never the hull of its control points), and the on-curve point
// that lies furthest in one of four directions.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"

// The bounds of the path in its own units, untransformed; the empty rectangle for a path that
// draws nothing.
void PathGetBBox(ObjRef path, Rect& out);

// Whether the bounds PathGetBBox gives lie within ±limit on both axes (an empty path's do).
// An outline of cubic contours well inside is known to be so from its points alone, without
// measuring its curves. `stored_points`, when given, is the box of those points the caller
// has already taken (as a whole outline's transform takes it, CubicPointsSeen).
bool PathBoundsWithin(ObjRef path, Fixed limit, const Rect* stored_points = nullptr);
// Whether a box of a cubic outline's stored points shows, alone, its bounds within ±limit (as
// PathBoundsWithin first asks); false when only measuring the curves can tell.
bool PointsBoxWithin(const Rect& points, Fixed limit);

// Directions of PathExtremeTriple.
inline constexpr int kExtremeTop = 1;
inline constexpr int kExtremeLeft = 2;
inline constexpr int kExtremeBottom = 3;
inline constexpr int kExtremeRight = 4;
// The index of the triple whose on-curve point lies furthest in the direction; ties go to the
// point further right (top), higher (left), further left (bottom) or lower (right), then to
// the earlier triple. 0 for an empty path or an unknown direction.
int32_t PathExtremeTriple(ObjRef path, int direction);
