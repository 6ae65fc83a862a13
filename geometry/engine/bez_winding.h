// Winding numbers, contour orientation, the hollow test and the turn choice at a junction.
// y points up; a clockwise contour has winding +1 around the points inside it.
#pragma once

#include "geometry/engine/bez_types.h"

// Orientation codes of a contour.
inline constexpr int kBezCounterclockwise = 0;  // interior on the left of travel
inline constexpr int kBezUndetermined = 1;
inline constexpr int kBezClockwise = 2;  // interior on the right of travel

// Adds the curve's signed half crossings of the ray from (x, y) towards -x to *counter.
void BezCurveCrossings(const BezCurve& curve, double x, double y, int* counter, int depth);
int BezContourWinding(const BezContour* contour, double x, double y);
int16_t BezPathWinding(const BezPath* path, double x, double y);
// The same count, but each leaf piece is crossed where its chord meets the ray rather than
// judged by its chord's midpoint, and whole pieces left of the point are counted at once. The
// answer is the winding of the leaf polygon, exact also for points very close to an edge.
int16_t BezPathWindingExact(const BezPath* path, double x, double y);
// The half crossings of one curve as BezPathWindingExact counts them.
void BezCurveCrossingsExact(const BezCurve& curve, double x, double y, int* counter, int depth);
int BezContourOrientation(const BezContour* contour);
int BezPathCommonOrientation(BezPath* path);
bool BezContourIsHollow(const BezContour* contour, double d);

// Answered by BezChooseTurn when no outgoing curve could be ranked.
inline constexpr int kBezNoTurn = -1;
// Index of the outgoing curve making the leftmost (or rightmost) turn after `incoming` at the
// junction; every curve is given ending at the junction. kBezNoTurn when none qualifies.
int BezChooseTurn(const BezCurve& incoming, int n, const BezCurve* outgoing, BezPoint junction,
                  bool leftmost);
