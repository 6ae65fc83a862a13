// Distances from a point to curves and paths, for choosing probe points that stay clear of
// every edge. Answers are never larger than the true distance (flat pieces are measured by
// their chord less their deviation from it) and are only sought up to a reach.
#pragma once

#include <algorithm>

#include "geometry/engine/bez_numerics.h"
#include "geometry/engine/bez_types.h"

// Distance from p to the segment a-b.
inline double BezSegmentDistance(BezPoint p, BezPoint a, BezPoint b) {
  const BezPoint ab = BezVecSub(b, a);
  const BezPoint ap = BezVecSub(p, a);
  const double length2 = BezVecDot(ab, ab);
  const double t = length2 > 0.0 ? std::clamp(BezVecDot(ap, ab) / length2, 0.0, 1.0) : 0.0;
  const BezPoint foot = BezLerp(a, b, t);
  return BezHypot(p.x - foot.x, p.y - foot.y);
}
// Whether p lies farther than r from the box along one axis (a cheap test before distances).
inline bool BezBoxBeyond(BezPoint p, const BezBox& box, double r) {
  return p.x < box.min_x - r || p.x > box.max_x + r || p.y < box.min_y - r || p.y > box.max_y + r;
}
// Distance from p to the box (0 inside it).
inline double BezBoxDistance(BezPoint p, const BezBox& b) {
  if (p.x >= b.min_x && p.x <= b.max_x && p.y >= b.min_y && p.y <= b.max_y) return 0.0;
  // The first of the largest, as std::max of a list chooses.
  auto high = [](double u, double v) { return u < v ? v : u; };
  const double dx = high(high(b.min_x - p.x, 0.0), p.x - b.max_x);
  const double dy = high(high(b.min_y - p.y, 0.0), p.y - b.max_y);
  return BezHypot(dx, dy);
}
// The distance from p to the curve, or `reach` when the curve comes no nearer than that.
double BezCurveDistance(const BezCurve& curve, BezPoint p, double reach);
// Whether BezCurveDistance(curve, p, reach) < reach, found without measuring further once it is.
bool BezCurveComesWithin(const BezCurve& curve, BezPoint p, double reach);
// The distance from p to the nearest segment of the path, or `reach` when none is nearer.
double BezPathDistance(const BezPath* path, BezPoint p, double reach);
// The parameter of the point of the curve nearest to p, in the curve's own polynomial parameter
// (the one BezierSplitParametric splits at).
double BezCurveNearestParameter(const BezCurve& k, BezPoint p);
