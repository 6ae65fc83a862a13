// Contour utilities of the curve engine: splitting a segment in place, reversal, copying,
// freeing and the check that a closed contour does not visit a point twice.
#pragma once

#include "geometry/engine/bez_path.h"
#include "geometry/engine/bez_types.h"

// The curve of `segment`, starting at the end of the segment before it (or at the segment's
// own end for the start segment).
BezCurve BezSegmentCurve(const BezContour* contour, const BezSegment* segment);
// The curve of `segment` given the end point of the segment before it.
inline BezCurve BezSegmentCurveFrom(BezPoint start, const BezSegment* s) {
  return {start, s->c1, s->c2, s->end};
}

// Replaces the segment by the halves left and right, interpolating the pen width at t.
void BezContourInsertSplit(BezContour* contour, BezSegment* segment, const BezCurve& left,
                           const BezCurve& right, double t);
// Splits the segment (whose curve is given) at t when 0.002 < t < 0.998.
void BezContourSplitSegment(BezContour* contour, const BezCurve& curve, BezSegment* segment,
                            double t);
bool BezContourClosedDistinct(const BezContour* contour);
inline void BezBoxAddSegment(BezBox* box, const BezSegment* segment) {
  BezBoxExtend(box, segment->c1);
  BezBoxExtend(box, segment->c2);
  BezBoxExtend(box, segment->end);
}
void BezContourReverse(BezContour* contour);
void BezContourFree(BezContour* contour);
void BezContourFreeList(BezContour* first);
// Appends a copy of the contour to the path through the ordinary construction rules.
void BezContourAppendTo(BezPath* path, const BezContour* contour);
void BezPathReverseAll(BezPath* path);
// Moves every segment of `from` (its start segment included, which becomes a line from `to`'s
// last point) after the last segment of `to`, extending `to`'s and the path's bounds; `from` is
// left empty.
void BezContourAppendSegments(BezPath* path, BezContour* to, BezContour* from);

// Whether the two contours have the same segments, every point equal bit for bit.
bool BezContoursIdentical(const BezContour* a, const BezContour* b);
// Whether the contour's last end point equals its start point (and it has a drawn segment).
bool BezContourIsClosed(const BezContour* contour);
// The segment after `segment` in a closed contour: wraps from the last to the first drawn one.
BezSegment* BezContourNextWrapped(const BezContour* contour, const BezSegment* segment);
// The end point of the segment before `segment` (the start point for the first drawn one).
BezPoint BezSegmentStart(const BezContour* contour, const BezSegment* segment);
