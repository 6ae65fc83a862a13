// Intersection of two cubics: finds one crossing and splits both curves there so that the
// four halves meet in one common point. Newton's method first, then a subdivision of both
// curves by their control boxes. Contacts only at end points are never crossings.
#pragma once

#include "geometry/engine/bez_curve.h"
#include "geometry/engine/bez_numerics.h"
#include "geometry/engine/bez_types.h"

// True when a crossing was found: a1 runs from a's start to the common point P, a2 from P to
// a's end, b1 and b2 likewise; the four meet exactly at P. A crossing at an end of a curve
// leaves the half on that side a single point (start = end = P). a and b are straightened in
// place whenever their boxes meet.
bool BezierIntersect(BezCurve* a, BezCurve* b, BezCurve* a1, BezCurve* a2, BezCurve* b1,
                     BezCurve* b2);
// The same for two curves whose boxes (of their four points as given) the caller has found to
// meet, so that they are not measured again.
bool BezierIntersectMeeting(BezCurve* a, BezCurve* b, BezCurve* a1, BezCurve* a2, BezCurve* b1,
                            BezCurve* b2);

// Whether the search of two near-parallel twins looks only at the places where they may come
// near each other (on by default). Off, every pair is searched by halving all along: the
// reference that the shortcut must match.
void BezIntersectSetTwinShortcut(bool on);

// Recursive search; on success both spans are narrowed around the crossing. Callers pass 0.
bool BezCurveIntersectSubdivide(BezCurveSpan* sa, BezCurveSpan* sb, int16_t depth);

// Newton's method on A(s) = B(u) from the given start values.
bool BezIntersectNewton(const BezCoefficients& a, const BezCoefficients& b, double* s, double* u);

bool BezCurvesOnlyTouch(const BezCurve& a, const BezCurve& b);
bool BezCurveEntersWedge(const BezCurve& a, const BezCurve& b, BezPoint v);
bool BezPointInWedge(BezPoint y, BezPoint x, BezPoint q);

// Bounds of one subdivision search: nearly parallel curves closer than the tolerance are never
// pruned by their boxes, so the search stops at this depth (treating the pieces as leaves) and
// gives up after this many visited pairs.
inline constexpr int kBezIntersectMaxDepth = 40;
inline constexpr int kBezIntersectMaxVisits = 20000;
