// Plain functions on cubic Bezier segments in 16.16: quadratic to cubic, polynomial form and
// evaluation, splitting (exact halving by shifts), extremes and tight bounds, the nearest
// parameter, the leftmost point, and the subdivision searches for crossings. None allocates
// or raises.
#pragma once

#include <cstdint>

#include "model/paths/path_types.h"
#include "runtime/numeric/rect.h"

// A segment with the interval [t0, t1] of the whole segment that it covers.
struct BezierSpan {
  BezierSegment seg;
  Fixed t0 = 0;
  Fixed t1 = kFixedOne;
};

// The record the crossing count works in; the caller fills the segments.
struct CrossingWorkspace {
  BezierSegment previous[2];  // the segments that end where the current ones begin
  BezierSegment current[2];
  BezierPoly previous_poly[2];
  BezierPoly current_poly[2];
  Fixed params[8];            // intersection k: curve 1 at k, curve 2 at k + 4
  int32_t word = 0;           // each search sets it to 0
  // [0..3] intersection k is no crossing; [4], [5] previous forms valid; [6], [7] current
  // forms valid; [8] find up to four intersections (else one).
  uint16_t flags[9] = {};
};

void QuadToCubicSegment(Fixed x0, Fixed y0, Fixed cx, Fixed cy, Fixed x1, Fixed y1,
                        BezierSegment& out);
// True when the segment is straight (then a = b = 0).
bool BezierToPoly(const BezierSegment& s, BezierPoly& out);
bool BezierToPolyFromCoords(Fixed x0, Fixed y0, Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3,
                            Fixed y3, BezierPoly& out);
void PolyPointAt(const BezierPoly& p, Fixed t, FixedPoint& out);
void BezierSplit(const BezierSegment& s, Fixed t, BezierSegment& left, BezierSegment& right);
void BezierSplitHalf(const BezierSegment& s, BezierSegment& left, BezierSegment& right);
// Candidate extreme coordinates (per coordinate: e1 from the first root or d, e2 from the
// second root or the value at 1).
void PolyExtremes(const BezierPoly& p, FixedPoint& e1, FixedPoint& e2);
// The tight bounding rectangle; `poly` receives the polynomial form when given.
void BezierBounds(const BezierSegment& s, Rect& out, BezierPoly* poly);
// Whether the rectangle BezierBounds gives lies within `box`, known from the points alone
// without solving for the curve's turning points: both ends inside the box and both controls
// well inside it on each axis, the curve's polynomial small enough to be worked without
// wrapping. False says nothing.
bool BezierBoundsWithin(const BezierSegment& s, const Rect& box);
Fixed BezierNearestParam(const BezierSegment& s, Fixed x, Fixed y);
// The first point along the curve from t, in steps, whose rounded coordinates differ.
void BezierStepToNextPixel(const BezierPoly& p, Fixed t, Fixed step, FixedPoint& out);
// out[0] the leftmost point, out[1] the point after it, out[2] the point before it.
void BezierLeftmostPoint(FixedPoint out[3], const BezierSegment& s);
// True when the curves cross away from their ends; the spans shrink to the crossing.
bool BezierCrossing(BezierSpan& a, BezierSpan& b);
// True when the curves meet, shared end points included; the spans shrink to the meeting.
bool BezierMeet(BezierSpan& a, BezierSpan& b);
// Intersections of the two current segments (forms valid), stored and classified.
int16_t CrossingFindAll(CrossingWorkspace& w);
// The number of true crossings of the two current segments.
int16_t SegmentCrossingCount(CrossingWorkspace& w);
