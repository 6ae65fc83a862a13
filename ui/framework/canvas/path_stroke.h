// Path strokes: the framework's own stroker. A path is stroked on the focused canvas with a pen
// of the graphics state's line width, cap, join, miter limit and dash, built out of GDI
// polygons, rectangles and ellipses in 16-bit pixels: pens of at most 3 × 3 pixels as
// polylines, thicker pens as a ribbon of quadrilaterals with joins and caps, dashed strokes
// by walking a flattened copy of the path. `MPathInStroke` tests a point against a stroke.
#pragma once

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/transform_record.h"
#include "winapi/win_types.h"

namespace ui::framework {

// The pen size in device pixels for a user line width under the current matrix (at least
// 1 × 1); a stroke scale of 0.25 or less gives 1 × 1.
SIZE StrokePenSize(Fixed width, Fixed strokeScale);

// Strokes the path (device coordinates, mapped through `transform` when given).
void MPathStroke(ObjRef path, Fixed width, Fixed strokeScale, const XformRecord* transform);
// Whether a device point lies within the smaller half pen size plus 2 pixels of a segment.
bool MPathInStroke(ObjRef path, Fixed x, Fixed y, const XformRecord* transform);

// The intersection of the line through p with direction d1 and the line through r with
// direction d2, rounded to pixels; false when they are parallel.
bool LineIntersect(POINT p, POINT d1, POINT r, POINT d2, POINT& out);

void InstallPathStrokeMethods();

}  // namespace ui::framework
