// The outlines the shape tools draw, as new cubic paths between a drag's two corners (16.16
// glyph units, Y up): a line, a rectangle with elliptical corners, an ellipse and the
// quarter-ellipse arc in its six kinds. The arc is also drawn straight into the current
// graphics state for the rubber band.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

namespace app::tools {

// Arc kind bits: the stored type and the modifiers that invert them for one drag.
inline constexpr uint32_t kArcOpen = 0x1;
inline constexpr uint32_t kArcFlipped = 0x2;
inline constexpr uint32_t kArcConcave = 0x4;

// The four points of the quarter ellipse from `p` to `q`: it leaves p vertically and
// arrives at q horizontally, the control points 36194/65536 of the way along each axis.
struct QuarterEllipse {
  FixedPoint p0, p1, p2, p3;
};
QuarterEllipse QuarterEllipseBezier(FixedPoint p, FixedPoint q);

// The arc's kind for one drag: the stored type with Caps Lock inverting concave, the Space
// bar open and Alt flipped.
uint32_t ArcKindForDrag(uint32_t type, uint32_t modifiers);

// New paths (the caller owns them). The rectangle and the ellipse run clockwise inside the
// rectangle of the two points; the rectangle's corner radius is clamped to half of each side.
ObjRef LineShapePath(FixedPoint start, FixedPoint end);
ObjRef RoundRectShapePath(FixedPoint start, FixedPoint end, Fixed radius);
ObjRef OvalShapePath(FixedPoint start, FixedPoint end);
// The arc from `start` to `end` of the kind (ArcKindForDrag's bits): a concave arc is
// closed through the outer corner, a closed convex one through the ellipse's centre, an
// open convex one stays a single curve.
ObjRef ArcShapePath(FixedPoint start, FixedPoint end, uint32_t kind);
// The same arc as moveto, curveto, lineto and closepath of the current graphics state.
void ArcGraphicsPath(FixedPoint start, FixedPoint end, uint32_t kind);

}  // namespace app::tools
