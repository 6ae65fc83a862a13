// A path as a measured polyline, and the walk along it that matches points of two paths by
// their relative arc length. The walk state lives in the polyline: the accumulated length and
// the vertex slot reached, with the current point in slot 0.
#pragma once

#include "model/paths/measured_polyline.h"
#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

// Raised when a path flattens to nothing or to a length past 32767 units.
inline constexpr int16_t kErrFlattenTooComplex = 11500;

// The graphics layer's current path, in user space, walked into a polyline (subpaths broken
// apart, curves flattened, closing vertices added); the walk starts at the first vertex.
MeasuredPolyline CurrentPathToPolyline();
// The path laid into a fresh graphics path with the identity matrix and walked into a
// polyline; the graphics state is restored however the walk ends.
MeasuredPolyline PathFlatten(ObjRef path);

// Puts the walk back at the first vertex with nothing measured.
void PolylineResetWalk(MeasuredPolyline& polyline);
// The fraction (16.16) of the length at which the vertex nearest the target lies, walking on
// from where the previous call stopped: the walk goes on while vertices come nearer or stay
// farther than a hundredth of the length from the target. A polyline without length raises
// kErrFlattenTooComplex.
Fixed PolylinePositionOf(MeasuredPolyline& polyline, Fixed x, Fixed y);
// The point at the fraction (16.16) of the length, walking on from the previous call or from
// the start when the point lies behind it; the last vertex past the end.
FixedPoint PolylinePointAt(MeasuredPolyline& polyline, Fixed position);
