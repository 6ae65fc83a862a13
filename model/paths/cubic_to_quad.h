// Cubic to quadratic conversion: each cubic segment becomes one, two or three quadratic
// segments whose controls are the crossings of tangent lines, the first that stays within a
// quarter unit of the cubic. A cubic that none of the three fits is halved and its halves are
// converted in turn, so that no curve turns into a straight line and the bound holds.
#pragma once

#include <vector>

#include "model/paths/path_types.h"
#include "model/paths/path_walk.h"

inline constexpr Fixed kCubicToQuadTolerance = 0x4000;  // 0.25 unit

// The largest distance, over t = 1/32 .. 31/32, between the quadratic u-q-w and the cubic.
Fixed QuadErrorAgainstCubic(const BezierSegment& cubic, FixedPoint u, FixedPoint q, FixedPoint w);

// Appends the quadratic approximation of the cubic to `points`: on-curve points and controls
// alternating, without the start point (which the caller already has), so each quadratic adds
// a control and an end. Appends nothing for a straight cubic.
void CubicToQuadPoints(const BezierSegment& cubic, std::vector<FixedPoint>& points);

// The curveto procedure of ToQuadProcs: quadto for each quadratic, lineto for a straight cubic.
void WalkCubicToQuad(Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3, PathWalkContext& c);
