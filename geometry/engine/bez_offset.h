// Offsetting of curves and contours: a cubic replaced by one running at a signed distance beside
// it (a precise construction with a simple fallback), contours prepared by splitting segments at
// inflections, consecutive offset segments joined by miter, round or bevel joins, and the offset
// of a whole contour into a target path.
//
// A positive distance moves a curve to the left of its direction of travel (y up), a negative one
// to the right. side(u, v) below is BezCrossSign(u.x, u.y, v.x, v.y): +1 when v points clockwise
// of u.
#pragma once

#include <span>

#include "geometry/engine/bez_types.h"

// Join kinds.
inline constexpr int kBezJoinBevel = 0;
inline constexpr int kBezJoinRound = 1;
inline constexpr int kBezJoinMiter = 2;

// Intersection of the line P1P2 with the line P3P4; false for parallel lines.
bool BezLineIntersect(BezPoint p1, BezPoint p2, BezPoint p3, BezPoint p4, BezPoint* out);
// p + d · (left normal of t) / |t|.
BezPoint BezOffsetNormal(BezPoint t, double d, BezPoint p);
// Offset by d0 at the start and d1 at the end, control legs scaled with the chord.
void BezCurveOffsetSimple(double d0, double d1, const BezCurve& curve, BezCurve* out);
// The offset curve; true when a curved segment had to take the simple construction (the caller
// may refine it).
bool BezCurveOffset(const BezCurve& curve, double d0, double d1, BezCurve* out);
// False when the control polygon turns both ways.
bool BezCurveConvex(const BezCurve& curve);
// Both controls within narrow wedges along the chord.
bool BezCurveNearlyStraight(const BezCurve& curve);
// Splits segments at 0.5 until each is nearly straight, or convex with its controls ahead.
void BezContourSplitInflections(BezContour* contour);
// BezContourSplitInflections on every contour; 8200 for a path that is not live.
void BezPathForAllContours(BezPath* path);

// Trims or extends A's end and B's start to meet at the source corner V; true when the join
// segment J must be emitted between them. `collapsed` tells the caller to drop A.
bool BezOffsetJoin(BezCurve* a, BezCurve* b, BezCurve* j, double d, int join, double miter_limit,
                   bool trim, int direction, double tolerance, bool* collapsed, BezPoint v);
// Appends the offset of the contour to the target as one contour (left open); true when it
// started a contour there. With refine, segments whose offset needed the simple construction
// are split in the source contour. Corners at the points of `bevel_at` are beveled whatever the
// join.
bool BezContourOffset(BezContour* contour, BezPath* target, double d, int join, double miter_limit,
                      bool trim, int direction, bool refine,
                      std::span<const BezPoint> bevel_at = {});

// The end tangent of a curve (towards its end) and its start tangent (away from its start),
// taken from the nearest distinct control point.
BezPoint BezCurveEndTangent(const BezCurve& curve);
BezPoint BezCurveStartTangent(const BezCurve& curve);
