// Pen stroke expansion: the outline swept by a calligraphic pen moved along the contours of an
// engine path. The pen is a nib vector A (half the nib, at the pen's angle) and a short thickness
// vector B across it; its corners at a point are the point ± A ± B. Segments that carry widths
// rescale A to half the width at each point.
#pragma once

#include "geometry/engine/bez_types.h"

// The outline of every contour stroked with the pen (A, B); the longer vector is the nib.
BezPath* BezPathExpandStroke(BezPath* path, double ax, double ay, double bx, double by);

void PenContourStroke(BezContour* contour, BezPath* result, BezPoint a, BezPoint b);
// One side pass of a contour into `output`, starting one new contour there.
void PenContourSide(BezContour* contour, BezPath* output, BezPoint a, BezPoint b, int side,
                    bool closed, bool not_simple);
// Connects the output's last curve `previous` to `next` (whose start may move).
void PenStrokeJoin(const BezCurve& previous, BezCurve* next, BezPath* output, bool no_midpoint,
                   double limit);
// Splits segments where the tangent is parallel to the vector.
void PenSplitTangents(BezContour* contour, BezPoint v);
// Splits segments where they cross later segments, between join marks (segment widths of 1).
void ContourSplitSelfIntersections(BezContour* contour);
// Whether the vector must change sign at a point with tangent direction point - point.
bool PenSideFlip(BezPoint v, BezPoint point, BezPoint direction_point, int side, bool first);
// The curve's end (or start) and the nearest control point distinct from it.
void CurveEndTangent(const BezCurve& curve, bool at_start, BezPoint* point, BezPoint* direction);

// The width field of an output segment whose end a join moved.
inline constexpr double kPenJoinMark = 1.0;
