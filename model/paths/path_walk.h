// The walk of a path: the context that PathForAll hands to its segment procedures, its
// default procedures (curve flattening, quadratic elevation, rectangle, rounded rectangle and
// oval generators), and the generic path class that every outline path descends from.
//
// Before a segment procedure is called the walker sets `current` to the segment's start;
// a procedure may move `current` and `subpath_start` itself; a walker never reads back a
// procedure's result. A procedure left null is not called.
#pragma once

#include <cstdint>

#include "model/paths/path_types.h"
#include "runtime/core/object.h"
#include "runtime/numeric/transform_record.h"

struct PathWalkContext;
using WalkPointProc = void (*)(Fixed x, Fixed y, PathWalkContext& c);
using WalkCloseProc = void (*)(PathWalkContext& c);
using WalkCurveProc = void (*)(Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3,
                               PathWalkContext& c);
using WalkQuadProc = void (*)(Fixed cx, Fixed cy, Fixed x, Fixed y, PathWalkContext& c);
using WalkBoxProc = void (*)(Fixed x0, Fixed y0, Fixed x1, Fixed y1, PathWalkContext& c);
using WalkRoundBoxProc = void (*)(Fixed x0, Fixed y0, Fixed x1, Fixed y1, Fixed rx, Fixed ry,
                                  PathWalkContext& c);

struct PathWalkContext {
  WalkPointProc moveto = nullptr;
  WalkPointProc lineto = nullptr;
  WalkCloseProc closepath = nullptr;
  WalkCurveProc curveto = nullptr;
  WalkQuadProc quadto = nullptr;
  WalkBoxProc rect = nullptr;
  WalkRoundBoxProc roundrect = nullptr;
  WalkBoxProc oval = nullptr;
  TransformRecord transform{};  // applied by the walkers to every point handed on
  TransformRecord inverse{};
  uint32_t path_flags = 0;
  uint32_t user_path_flags = 0;
  FixedPoint current{};
  FixedPoint subpath_start{};
  ObjRef path = kNullObject;  // conversions put the path being built here
  uint16_t previous_flags = 0;
  uint16_t first_control_flags = 0;
  uint16_t second_control_flags = 0;
  uint16_t point_flags = 0;
  uint16_t start_flags = 0;
  void* user = nullptr;  // the caller's own state for its procedures
};

// Fills the context: no moveto, lineto, closepath; flattening curveto; elevating quadto; the
// three shape generators; the transform (a copy, 2D or 3D) and its inverse, or the identity;
// flags from the path.
void PathWalkInit(ObjRef path, PathWalkContext& c, const XformRecord* transform);
// The point mapped through the context's transform (unchanged for the identity).
FixedPoint WalkMapPointThrough(const PathWalkContext& c, Fixed x, Fixed y);
// The same, a plane identity (the walks' usual transform) told here without a call.
inline FixedPoint WalkMapPoint(const PathWalkContext& c, Fixed x, Fixed y) {
  const XformRecord& t = c.transform.xf;
  if (!XformIs3D(t) && (t.flags & kXformIdentity) != 0) return {x, y};
  return WalkMapPointThrough(c, x, y);
}

// The default procedures, for callers that put them back.
void WalkFlattenCurve(Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3, PathWalkContext& c);
void WalkElevateQuad(Fixed cx, Fixed cy, Fixed x, Fixed y, PathWalkContext& c);
void WalkGenerateRect(Fixed x0, Fixed y0, Fixed x1, Fixed y1, PathWalkContext& c);
void WalkGenerateRoundRect(Fixed x0, Fixed y0, Fixed x1, Fixed y1, Fixed rx, Fixed ry, PathWalkContext& c);
void WalkGenerateOval(Fixed x0, Fixed y0, Fixed x1, Fixed y1, PathWalkContext& c);

// Hands one stored segment ending at `end` (already mapped) to the context by the kind of its
// controls: 1 starts a subpath, 2 is a line, 4 a cubic through c1 and c2, 5 a quadratic
// through c2; any other kind is passed over. Controls are mapped here.
void WalkStoredSegment(PathWalkContext& c, uint8_t kind, FixedPoint end, const PathPoint& c1,
                       const PathPoint& c2, WalkQuadProc quadto);

// Instance fields of every path: two flag words after the atom header.
inline constexpr int32_t kPathFlagsOffset = 4;
inline constexpr int32_t kUserPathFlagsOffset = 8;
uint32_t PathFlags(ObjRef path);
void StorePathFlags(ObjRef path, uint32_t flags);
