// Crossings and relations of contours: whether two contours cross or only touch at a point
// (the corner side test), whether a closed contour is simple, splitting a contour at its
// self-crossings, and the relation code of two closed contours.
#pragma once

#include "geometry/engine/bez_types.h"

// Relation codes of two closed contours A and B.
enum BezRelation : int {
  kBezUnrelated = 0,
  kBezCoincident = 1,
  kBezTouching = 2,
  kBezCrossing = 3,
  kBezAInsideB = 4,
  kBezAInsideBTouching = 5,
  kBezBInsideA = 6,
  kBezBInsideATouching = 7,
};

// Sets *flag when `probe` leaves the corner point (in's end = out's start) into the region on
// the right of in -> out. Never clears it.
void BezCornerSide(const BezCurve& in, const BezCurve& out, const BezCurve& probe, bool* flag);
// Whether path b1 -> b2 crosses path a1 -> a2 at their common point.
bool BezCornersCross(BezCurve a1, BezCurve a2, BezCurve b1, BezCurve b2);
void BezCornerSides(BezCurve a1, BezCurve a2, BezCurve b1, BezCurve b2, bool* a_in_b, bool* b_in_a);

bool BezContourIsSimple(const BezContour* contour);
// Splits segments at crossings with their next five segments; true when any crossing or
// repeated end point was met.
bool BezContourSplitSelfCrossings(BezContour* contour);
// The same with every segment tested against the next `window` segments.
bool BezContourSplitCrossingsWithin(BezContour* contour, int window);

int BezContourRelation(const BezContour* a, const BezContour* b, bool search);
inline int BezContourRelationQuick(const BezContour* a, const BezContour* b) {
  return BezContourRelation(a, b, false);
}
inline int BezContourRelationFull(const BezContour* a, const BezContour* b) {
  return BezContourRelation(a, b, true);
}
