// The geometry of grabbing a curve segment anywhere along its length: the nearest point of
// a cubic segment to the pointer (and its parameter), and the reshape that bends the segment
// so that the grabbed point follows the pointer. A module-wide hit limit says how far the
// pointer may be from a segment to touch it.
//
// All coordinates are signed 16.16 glyph units. Main thread only.
#pragma once

#include "model/paths/path_types.h"
#include "runtime/numeric/fixed.h"

void SetSegmentHitLimit(Fixed distance);
Fixed GetSegmentHitLimit();

// The distance from `point` to the straight segment p0..p3. When it is below the hit limit
// the point is moved onto the segment and `t` receives its parameter; otherwise the hit
// limit (or more) is returned and nothing changes.
Fixed NearestPointOnLine(const BezierSegment& segment, FixedPoint& point, Fixed& t);
// The same for a cubic segment, solving where the curve crosses the pointer's vertical and
// horizontal lines.
Fixed NearestPointOnSegment(const BezierSegment& segment, FixedPoint& point, Fixed& t);

// Moves the start (end 0) or the end (end 1) of the segment to `to`, its handle with it.
void MoveSegmentEnd(const BezierSegment& segment, int end, FixedPoint to, BezierSegment& out);

// One reshape step: `segment` is a working copy the reshape may change, `grabbed` the point
// of the curve under the pointer at mouse down, `target` the pointer now, `t` the grabbed
// parameter. Writes the bent segment to `out`.
struct ReshapeRequest {
  BezierSegment segment;
  FixedPoint grabbed;
  FixedPoint target;
  BezierSegment out;
  Fixed t;
};
void SegmentDragReshape(ReshapeRequest& request);

// The point on the line through `origin` with direction `direction` nearest to `point`;
// `origin` itself for a zero direction.
FixedPoint ProjectOnLine(FixedPoint origin, FixedPoint direction, FixedPoint point);
