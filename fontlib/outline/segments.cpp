/*
 * Evaluates, cuts, measures and hit-tests lines, quadratic splines and cubics whose points sit on
 * an integer grid. Points on a curve are computed in doubles, and the parts cut from one are
 * rounded back to the grid as they are built, except in the exact variant. Cutting rests on De
 * Casteljau steps or on blossom weights, while a cubic's length and inflections both start from
 * its point differences. The straightness test lends its chord to the line's hit test, passing
 * target, tolerance and result in one query object. The methods leave their segment unchanged and
 * share no other state.
 */
#include "fontlib/outline/segments.h"

#include <algorithm>
#include <cmath>

namespace fontlib {

namespace {

POINT AsPoint(const DPOINT& d) {
  return POINT::FromDouble(d);
}

DPOINT AsDPoint(const POINT& p) {
  return DPOINT::FromPoint(p);
}

// De Casteljau's construction for a cubic at t: the first steps a, b, c, the second ab, bc,
// and the point m, where the cubic splits into two.
struct CubicSplit {
  DPOINT a, b, c, ab, bc, m;
};

// One pass serves both halves: p0, a, ab, m control the part before t and m, bc, c, p3 the part
// after it. Nothing is rounded here, so the callers choose how to round.
CubicSplit Split(const CURVE& cv, double t) {
  CubicSplit s;
  s.a = DeCasteljauStep(AsDPoint(cv.p0), AsDPoint(cv.p1), t);
  s.b = DeCasteljauStep(AsDPoint(cv.p1), AsDPoint(cv.p2), t);
  s.c = DeCasteljauStep(AsDPoint(cv.p2), AsDPoint(cv.p3), t);
  s.ab = DeCasteljauStep(s.a, s.b, t);
  s.bc = DeCasteljauStep(s.b, s.c, t);
  s.m = DeCasteljauStep(s.ab, s.bc, t);
  return s;
}

// A cubic's first, second and third differences of its points (p1 - p0, the change of that to
// p2 - p1, and the change of the second), from which its length and inflections are worked out.
struct CubicDifferences {
  DPOINT d, s, t;
};

CubicDifferences DifferencesOf(const CURVE& cv) {
  CubicDifferences k;
  k.d = AsDPoint(cv.p1).Subtract(AsDPoint(cv.p0));
  k.s = AsDPoint(cv.p2).Subtract(AsDPoint(cv.p1)).Subtract(k.d);
  // Expands to p3 - 3·p2 + 3·p1 - p0, the cubic's t³ coefficient, which is zero when the cubic is
  // really a quadratic or a line.
  k.t = AsDPoint(cv.p3)
            .Subtract(AsDPoint(cv.p2))
            .Subtract(AsDPoint(cv.p2).Subtract(AsDPoint(cv.p1)).Scale(2))
            .Add(k.d);
  return k;
}

}  // namespace

// --- VECTOR -------------------------------------------------------------------------------

DPOINT VECTOR::PointAt(double t) const {
  return DPOINT((1 - t) * p0.x + t * p1.x, (1 - t) * p0.y + t * p1.y);
}

// A ratio of distances from p0, without sign or upper limit, so it is a parameter only for a q on
// the segment. From (0, 0) to (10, 0), q = (4, 0) gives √(16/100) = 0.4.
double VECTOR::RelativePosition(const DPOINT& q) const {
  if (p0.IsEqual(p1)) return 0;
  DPOINT d = AsDPoint(p1).Subtract(AsDPoint(p0));
  DPOINT v = q.Subtract(AsDPoint(p0));
  return std::sqrt(v.LengthSquared() / d.LengthSquared());
}

int VECTOR::XAtY(int32_t y, int32_t* x) const {
  // The ends are answered before any division, so a crossing there returns the stored x exactly. A
  // horizontal line met at its own height answers p0.x.
  if (y == p0.y) {
    *x = p0.x;
    return 1;
  }
  if (y == p1.y) {
    *x = p1.x;
    return 1;
  }
  if (p0.y == p1.y) return 0;
  // Ordering the ends by y makes the result independent of the line's direction. (0, 0) to (10, 4)
  // at y = 2 gives 0 + 10·0.5 = 5 either way round.
  const POINT& lo = p0.y < p1.y ? p0 : p1;
  const POINT& hi = p0.y < p1.y ? p1 : p0;
  if (y < lo.y || y > hi.y) return 0;
  double dx = static_cast<double>(hi.x) - lo.x;
  double fraction = (static_cast<double>(y) - lo.y) / (static_cast<double>(hi.y) - lo.y);
  *x = WrapAdd(lo.x, RoundToInt(dx * fraction));
  return 1;
}

// Solves a0 + t·(a1 - a0) = b0 + s·(b1 - b0) by Cramer's rule: u/den is s, the place on `other`,
// and v/den is t, the place on this line. Touching at an end counts. Parallel lines, overlapping
// ones included, have den = 0 and answer 0, leaving the outputs untouched.
int VECTOR::Intersect(const VECTOR& other, DPOINT* crossing, double* tOut) const {
  if (Box().Intersection(other.Box()).IsEmpty()) return 0;
  // Products of coordinate differences exceed 32 bits long before the coordinate limit, so
  // they are formed in wider integers.
  using Wide = __int128;
  const POINT &a0 = p0, &a1 = p1, &b0 = other.p0, &b1 = other.p1;
  Wide ay = Wide(a1.y) - a0.y, ax = Wide(a1.x) - a0.x;
  Wide bxx = Wide(b0.x) - b1.x, byy = Wide(b0.y) - b1.y;
  Wide den = ay * bxx - byy * ax;
  Wide u = ay * (Wide(b0.x) - a0.x) - (Wide(b0.y) - a0.y) * ax;
  Wide v = (Wide(b0.y) - a0.y) * bxx - byy * (Wide(b0.x) - a0.x);
  if (den == 0) return 0;
  double s = static_cast<double>(u) / static_cast<double>(den);
  double t = static_cast<double>(v) / static_cast<double>(den);
  if (!(s >= 0 && s <= 1 && t >= 0 && t <= 1)) return 0;
  if (crossing != nullptr) {
    *crossing = DPOINT(a0.x + t * (static_cast<double>(a1.x) - a0.x),
                       a0.y + t * (static_cast<double>(a1.y) - a0.y));
  }
  if (tOut != nullptr) *tOut = t;
  return 1;
}

// Projects the target on the line and measures its distance from the foot, which must lie strictly
// between the ends; a line of no length therefore never hits. Such a miss leaves the query's
// earlier t, nearest and distanceSquared in place, while a miss by distance overwrites them.
int VECTOR::HitTest(HITQUERY& query) const {
  int64_t dx = int64_t(p1.x) - p0.x, dy = int64_t(p1.y) - p0.y;
  int64_t vx = int64_t(query.target.x) - p0.x, vy = int64_t(query.target.y) - p0.y;
  int64_t length2 = dx * dx + dy * dy;
  int64_t dot = dx * vx + dy * vy;
  ++query.tests;
  if (dot <= 0 || dot >= length2) return 0;
  query.t = static_cast<double>(dot) / static_cast<double>(length2);
  query.nearest = PointAt(query.t);
  query.distanceSquared = DPOINT::DistanceSquared(query.nearest, AsDPoint(query.target));
  return query.distanceSquared <= query.toleranceSquared;
}

// --- SHORTSPLINE --------------------------------------------------------------------------

DPOINT SHORTSPLINE::PointAt(double t) const {
  double mt = 1 - t;
  double a = mt * mt, b = 2 * t * mt, c = t * t;
  return DPOINT(a * p0.x + b * p1.x + c * p2.x, a * p0.y + b * p1.y + c * p2.y);
}

SHORTSPLINE SHORTSPLINE::PartBefore(double t) const {
  DPOINT a = DeCasteljauStep(AsDPoint(p0), AsDPoint(p1), t),
         b = DeCasteljauStep(AsDPoint(p1), AsDPoint(p2), t);
  DPOINT m = DeCasteljauStep(a, b, t);
  return SHORTSPLINE(p0, AsPoint(a), AsPoint(m));
}

SHORTSPLINE SHORTSPLINE::PartAfter(double t) const {
  DPOINT a = DeCasteljauStep(AsDPoint(p0), AsDPoint(p1), t),
         b = DeCasteljauStep(AsDPoint(p1), AsDPoint(p2), t);
  DPOINT m = DeCasteljauStep(a, b, t);
  return SHORTSPLINE(AsPoint(m), AsPoint(b), p2);
}

SHORTSPLINE SHORTSPLINE::Part(double a, double b) const {
  bool reversed = a > b;
  if (reversed) {
    double t = a;
    a = b;
    b = t;
  }
  SHORTSPLINE first = PartBefore(b);
  // The first cut stretched [0, b] to [0, 1], so a now stands at a / b: for 0.25 to 0.5 the second
  // cut is at 0.5. With b = 0 the division is skipped.
  SHORTSPLINE result = b != 0 ? first.PartAfter(a / b) : first;
  if (reversed) {
    POINT t = result.p0;
    result.p0 = result.p2;
    result.p2 = t;
  }
  return result;
}

// Raises the degree: each inner point lies two thirds of the way from its end to p1. The sum needs
// 64 bits, and the division truncates towards zero: 0 and 5 give 10/3 = 3. The result keeps the
// spline's own scale.
CURVE SHORTSPLINE::ToCurve() const {
  auto third = [](int32_t a, int32_t b) {
    return static_cast<int32_t>((static_cast<int64_t>(a) + 2 * static_cast<int64_t>(b)) / 3);
  };
  POINT c1(third(p0.x, p1.x), third(p0.y, p1.y));
  POINT c2(third(p2.x, p1.x), third(p2.y, p1.y));
  return CURVE(p0, c1, c2, p2);
}

// --- CURVE --------------------------------------------------------------------------------

DPOINT CURVE::PointAt(double t) const {
  double mt = 1 - t;
  double a = mt * mt * mt, b = 3 * t * mt * mt, c = 3 * t * t * mt, d = t * t * t;
  return DPOINT(a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y);
}

IBOX CURVE::Bounds() const {
  IBOX box;
  AxisBounds(0, &box.min.x, &box.max.x);
  AxisBounds(1, &box.min.y, &box.max.y);
  return box;
}

void CURVE::AxisBounds(int axis, int32_t* low, int32_t* high) const {
  auto coord = [axis](const POINT& p) { return static_cast<double>(axis == 0 ? p.x : p.y); };
  // The ends' extent, widened to the extremes between them when a control lies outside it.
  int32_t lo = axis == 0 ? std::min(p0.x, p3.x) : std::min(p0.y, p3.y);
  int32_t hi = axis == 0 ? std::max(p0.x, p3.x) : std::max(p0.y, p3.y);
  double c1 = coord(p1), c2 = coord(p2);
  // A Bézier curve stays within the extent of its control points, so with both controls between
  // the ends no roots are needed.
  if (!(c1 >= lo && c1 <= hi && c2 >= lo && c2 <= hi)) {
    // A third of the derivative is a·t² + b·t + c. Coordinates 0, 10, 10, 0 give 0, -20, 10: the
    // root 0.5 has the value 7.5, and hi becomes 8.
    double a = coord(p3) - 3 * c2 + 3 * c1 - coord(p0);
    double b = 2 * ((c2 - c1) - (c1 - coord(p0)));
    double c = c1 - coord(p0);
    double roots[2];
    int n = QuadraticRootsInUnitInterval(a, b, c, roots);
    for (int k = 0; k < n; ++k) {
      DPOINT pt = PointAt(roots[k]);
      double v = axis == 0 ? pt.x : pt.y;
      if (lo > v) lo = DoubleToInt32(std::floor(v));
      if (hi < v) hi = DoubleToInt32(std::ceil(v));
    }
  }
  *low = lo;
  *high = hi;
}

CURVE CURVE::PartBefore(double t) const {
  if (t <= 0) return CURVE(p0, p0, p0, p0);
  const CubicSplit s = Split(*this, t);
  POINT rm = AsPoint(s.m);
  // The handle's offset from m is rounded by itself and added to the rounded m, so the handle's
  // direction does not pick up m's rounding. PartAfter does the same on its side.
  return CURVE(p0, AsPoint(s.a), POINT::Sum(rm, AsPoint(s.ab.Subtract(s.m))), rm);
}

CURVE CURVE::PartAfter(double t) const {
  if (t >= 1) return CURVE(p3, p3, p3, p3);
  const CubicSplit s = Split(*this, t);
  POINT rm = AsPoint(s.m);
  return CURVE(rm, POINT::Sum(rm, AsPoint(s.bc.Subtract(s.m))), AsPoint(s.c), p3);
}

CURVE CURVE::Part(double a, double b) const {
  if (a == b) {
    POINT g = GridPointAt(a);
    return CURVE(g, g, g, g);
  }
  DPOINT pa = PointAt(a), pb = PointAt(b);
  POINT e = AsPoint(pa), f = AsPoint(pb);
  double ma = 1 - a, mb = 1 - b;
  auto blossom = [&](double w0, double w1, double w2, double w3) {
    return DPOINT(w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x,
                  w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y);
  };
  // The blossom values f(a, a, b) and f(a, b, b) are the part's inner control points, taken
  // straight from the original points so that no rounding builds up. With a = 0, b = 0.5 the first
  // weights are 0.5, 0.5, 0, 0. When a > b the part runs backwards.
  DPOINT q1 = blossom(ma * ma * mb, ma * (ma * b + 2 * a * mb), a * (a * mb + 2 * b * ma), a * a * b);
  DPOINT q2 = blossom(ma * mb * mb, mb * (a * mb + 2 * b * ma), b * (ma * b + 2 * a * mb), a * b * b);
  return CURVE(e, POINT::Sum(e, AsPoint(q1.Subtract(pa))), POINT::Sum(f, AsPoint(q2.Subtract(pb))),
               f);
}

DCURVE CURVE::ExactPart(double t0, double t1) const {
  DCURVE part;
  part.p0 = PointAt(t0);
  CubicPartInnerPoints(AsDPoint(p0), AsDPoint(p1), AsDPoint(p2), AsDPoint(p3), t0, t1, &part.p1,
                       &part.p2);
  part.p3 = PointAt(t1);
  return part;
}

// Simpson's rule on the speed, with n rounded up to an even count of at least 2. f is a third of
// the derivative, which cancels the rule's division by 3, and g and hh step it by forward
// differences. Points 0, 1, 2, 3 on a line with n = 2 give 0.5·(1 + 4 + 1) = 3.
double CURVE::Length(int n) const {
  int m = n % 2 != 0 ? n + 1 : n;
  if (m <= 0) m = 2;
  double h = 1.0 / m;
  const CubicDifferences k = DifferencesOf(*this);
  const DPOINT &d = k.d, &s = k.s, &t = k.t;
  DPOINT f = d;
  DPOINT g = s.Scale(2 * h).Add(t.Scale(h * h));
  DPOINT hh = t.Scale(2 * h * h);
  double sum = f.Length();
  double l = sum;
  for (int i = 1; i <= m; ++i) {
    f.AddTo(g);
    g.AddTo(hh);
    l = f.Length();
    sum += (i % 2 != 0 ? 4 : 2) * l;
  }
  // The loop gave the last sample weight 2; the rule wants 1.
  sum -= l;
  return h * sum;
}

QUADCOEFFS CURVE::InflectionCoefficients() const {
  const CubicDifferences c = DifferencesOf(*this);
  const DPOINT &d = c.d, &s = c.s, &t = c.t;
  QUADCOEFFS k;
  k.a = DPOINT::Cross(s, t);
  k.b = DPOINT::Cross(t, d);
  k.c = DPOINT::Cross(d, s);
  return k;
}

int CURVE::IsStraight() const {
  if (p0.IsEqual(p3)) return 0;
  // Most curves leave the chord at once: a control point more than two units off the chord's
  // line (four in the doubled coordinates of the chord test below, which accepts one) makes
  // the curve not straight. The cross product is exact for coordinates below 2^20; others
  // go to the chord test alone.
  constexpr int32_t kLimit = int32_t{1} << 20;
  auto small = [](const POINT& p) { return p.x > -kLimit && p.x < kLimit && p.y > -kLimit && p.y < kLimit; };
  if (small(p0) && small(p3)) {
    const int64_t dx = int64_t{p3.x} - p0.x, dy = int64_t{p3.y} - p0.y;
    const double fourLength2 = 4 * static_cast<double>(dx * dx + dy * dy);
    // Off the line by more than two: cross^2 > 4 * length^2.
    auto clearlyOff = [&](const POINT& c) {
      if (!small(c)) return false;
      const double cross = static_cast<double>(dx * (int64_t{c.y} - p0.y) - dy * (int64_t{c.x} - p0.x));
      return cross * cross > fourLength2;
    };
    if (clearlyOff(p1) || clearlyOff(p2)) return 0;
  }
  // In doubled coordinates a distance of 1 is half a unit. The hit test also wants each control's
  // foot strictly inside the chord, so a control resting on its own end makes the curve not
  // straight.
  VECTOR chord(p0.Scale(2), p3.Scale(2));
  HITQUERY query;
  query.Init(p1.Scale(2), 1);
  if (!chord.HitTest(query)) return 0;
  query.Init(p2.Scale(2), 1);
  if (!chord.HitTest(query)) return 0;
  int64_t dx = int64_t(p3.x) - p0.x, dy = int64_t(p3.y) - p0.y;
  if (dx < 0) dx = -dx;
  if (dy < 0) dy = -dy;
  // Near an axis, handles that leave both ends level make a flat S unless the ends are level too:
  // (0, 0), (30, 0), (60, 1), (100, 1) passes the chord test but answers 0. One level handle
  // beside one sloping handle also answers 0.
  if (dx > dy) {
    if (p1.y == p0.y && p2.y == p3.y) return p0.y == p3.y;
    return p1.y != p0.y && p2.y != p3.y;
  }
  if (p1.x == p0.x && p2.x == p3.x) return p0.x == p3.x;
  return p1.x != p0.x && p2.x != p3.x;
}

}  // namespace fontlib
