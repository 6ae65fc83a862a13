#include "geometry/engine/bez_distance.h"

#include <algorithm>

#include "geometry/engine/bez_contour.h"
#include "geometry/engine/bez_curve.h"
#include "geometry/engine/bez_numerics.h"

namespace {

// A piece whose control points lie this close to its chord (plus a twentieth of the piece's
// own distance from the point) is measured by its chord.
constexpr double kFlatEnough = 1e-7;

// The search stops as soon as the best distance falls below `stop`.
double Distance(const BezCurve& k, BezPoint p, double best, double stop, int depth) {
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
  best = Distance(left, p, best, stop, depth + 1);
  if (best < stop) return best;
  return Distance(right, p, best, stop, depth + 1);
}

}  // namespace

double BezCurveDistance(const BezCurve& curve, BezPoint p, double reach) {
  BezCurve k = curve;
  BezCurveStraighten(&k);
  return Distance(k, p, reach, -1.0, 0);
}

bool BezCurveComesWithin(const BezCurve& curve, BezPoint p, double reach) {
  BezCurve k = curve;
  BezCurveStraighten(&k);
  return Distance(k, p, reach, reach, 0) < reach;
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

// The best of a few samples, narrowed by golden section search between its neighbours. The
// search needs no derivative, so it also settles near an end where the curve's speed is zero
// (a line with its controls on its ends).
double BezCurveNearestParameter(const BezCurve& k, BezPoint p) {
  const BezCoefficients c = BezCurveCoefficients(k);
  auto distance2 = [&](double t) {
    const BezPoint q{((c.a.x * t + c.b.x) * t + c.c.x) * t + c.d.x - p.x,
                     ((c.a.y * t + c.b.y) * t + c.c.y) * t + c.d.y - p.y};
    return BezVecDot(q, q);
  };
  constexpr int kSamples = 16;
  int best = 0;
  double best_d = distance2(0.0);
  for (int i = 1; i <= kSamples; ++i) {
    const double d = distance2(static_cast<double>(i) / kSamples);
    if (d < best_d) {
      best_d = d;
      best = i;
    }
  }
  double lo = std::max(0, best - 1) / static_cast<double>(kSamples);
  double hi = std::min(kSamples, best + 1) / static_cast<double>(kSamples);
  constexpr double kGolden = 0.6180339887498949;
  double x1 = hi - kGolden * (hi - lo);
  double x2 = lo + kGolden * (hi - lo);
  double f1 = distance2(x1);
  double f2 = distance2(x2);
  for (int i = 0; i < 48; ++i) {
    if (f1 <= f2) {
      hi = x2;
      x2 = x1;
      f2 = f1;
      x1 = hi - kGolden * (hi - lo);
      f1 = distance2(x1);
    } else {
      lo = x1;
      x1 = x2;
      f1 = f2;
      x2 = lo + kGolden * (hi - lo);
      f2 = distance2(x2);
    }
  }
  return 0.5 * (lo + hi);
}
