#include "geometry/engine/bez_distance.h"

#include <algorithm>

#include "geometry/engine/bez_contour.h"
#include "geometry/engine/bez_curve.h"
#include "geometry/engine/bez_numerics.h"

namespace {

// A piece whose control points lie this close to its chord (plus a twentieth of the piece's
// own distance from the point) is measured by its chord.
constexpr double kFlatEnough = 1e-7;

double Distance(const BezCurve& k, BezPoint p, double best, int depth) {
  const BezBox box = BezCurveBox(k);
  if (BezBoxBeyond(p, box, best) || BezBoxDistance(p, box) >= best) return best;
  const double deviation = BezCurveIsStraight(k) ? 0.0
                                                 : std::max(BezSegmentDistance(k.p1, k.p0, k.p3),
                                                            BezSegmentDistance(k.p2, k.p0, k.p3));
  // The chord's distance less the deviation is a lower bound of the piece's distance; it is
  // taken once the deviation is small beside it, so that a near piece is not measured as
  // touching the point (the tolerance follows the piece's distance, not the best so far).
  const double lower = std::max(0.0, BezSegmentDistance(p, k.p0, k.p3) - deviation);
  if (deviation <= kFlatEnough + lower / 20.0 || depth >= 40) return std::min(best, lower);
  BezCurve left;
  BezCurve right;
  BezierSplitDouble(0.5, k, &left, &right);
  best = Distance(left, p, best, depth + 1);
  return Distance(right, p, best, depth + 1);
}

}  // namespace

double BezSegmentDistance(BezPoint p, BezPoint a, BezPoint b) {
  const BezPoint ab = BezVecSub(b, a);
  const BezPoint ap = BezVecSub(p, a);
  const double length2 = BezVecDot(ab, ab);
  const double t = length2 > 0.0 ? std::clamp(BezVecDot(ap, ab) / length2, 0.0, 1.0) : 0.0;
  const BezPoint foot = BezLerp(a, b, t);
  return BezHypot(p.x - foot.x, p.y - foot.y);
}

double BezBoxDistance(BezPoint p, const BezBox& b) {
  if (p.x >= b.min_x && p.x <= b.max_x && p.y >= b.min_y && p.y <= b.max_y) return 0.0;
  const double dx = std::max({b.min_x - p.x, 0.0, p.x - b.max_x});
  const double dy = std::max({b.min_y - p.y, 0.0, p.y - b.max_y});
  return BezHypot(dx, dy);
}

double BezCurveDistance(const BezCurve& curve, BezPoint p, double reach) {
  BezCurve k = curve;
  BezCurveStraighten(&k);
  return Distance(k, p, reach, 0);
}

double BezPathDistance(const BezPath* path, BezPoint p, double reach) {
  double best = reach;
  for (const BezContour* c = path->first; c != nullptr; c = c->next) {
    if (c->first == nullptr || BezBoxBeyond(p, c->bounds, best)) continue;
    BezPoint previous = c->first->end;
    for (const BezSegment* s = c->first->next; s != nullptr; previous = s->end, s = s->next) {
      const BezCurve k = BezSegmentCurveFrom(previous, s);
      if (!BezBoxBeyond(p, BezCurveBox(k), best)) best = BezCurveDistance(k, p, best);
    }
  }
  return best;
}
