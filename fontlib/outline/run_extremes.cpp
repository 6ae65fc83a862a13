#include "fontlib/outline/run_extremes.h"

#include <algorithm>
#include <cmath>

namespace fontlib {

namespace {

// The values one coordinate takes along a curve.
struct Range {
  double low = HUGE_VAL;
  double high = -HUGE_VAL;

  void Add(double v) {
    low = std::min(low, v);
    high = std::max(high, v);
  }
};

// A quadratic coordinate (a, b, c) at its extreme inside (0, 1), where its derivative vanishes.
void AddQuadraticExtreme(double a, double b, double c, Range* range) {
  const double d = a - 2 * b + c;
  if (d == 0) return;
  const double t = (a - b) / d;
  if (!(t > 0 && t < 1)) return;
  const double u = 1 - t;
  range->Add(u * u * a + 2 * u * t * b + t * t * c);
}

double CubicAt(double a, double b, double c, double d, double t) {
  const double u = 1 - t;
  return u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d;
}

// A cubic coordinate (a, b, c, d) at its extremes inside (0, 1): the roots of its derivative,
// a third of which is (b - a)(1 - t)² + 2(c - b)(1 - t)t + (d - c)t².
void AddCubicExtremes(double a, double b, double c, double d, Range* range) {
  const double p = b - a, q = c - b, s = d - c;
  const double qa = p - 2 * q + s, qb = 2 * (q - p), qc = p;
  double roots[2];
  int n = 0;
  if (qa == 0) {
    if (qb != 0) roots[n++] = -qc / qb;
  } else {
    const double disc = qb * qb - 4 * qa * qc;
    if (disc >= 0) {
      const double r = std::sqrt(disc);
      roots[n++] = (-qb + r) / (2 * qa);
      roots[n++] = (-qb - r) / (2 * qa);
    }
  }
  for (int i = 0; i < n; ++i) {
    if (roots[i] > 0 && roots[i] < 1) range->Add(CubicAt(a, b, c, d, roots[i]));
  }
}

double Coordinate(const DPOINT& p, int axis) { return axis == 0 ? p.x : p.y; }

}  // namespace

bool CubicKeepsRunBox(const CURVE& c, const POINT* run, int k, const POINT& end, double slack) {
  const DPOINT q0 = DPOINT::FromPoint(c.p0), q1 = DPOINT::FromPoint(c.p1), q2 = DPOINT::FromPoint(c.p2),
               q3 = DPOINT::FromPoint(c.p3);
  for (int axis = 0; axis < 2; ++axis) {
    Range pieces, cubic;
    DPOINT from = DPOINT::FromPoint(run[0]);
    pieces.Add(Coordinate(from, axis));
    for (int i = 1; i <= k; ++i) {
      const DPOINT control = DPOINT::FromPoint(run[i]);
      const DPOINT to = i == k ? DPOINT::FromPoint(end) : control.Add(DPOINT::FromPoint(run[i + 1])).Scale(0.5);
      pieces.Add(Coordinate(to, axis));
      AddQuadraticExtreme(Coordinate(from, axis), Coordinate(control, axis), Coordinate(to, axis), &pieces);
      from = to;
    }
    const double a = Coordinate(q0, axis), b = Coordinate(q1, axis), cc = Coordinate(q2, axis), d = Coordinate(q3, axis);
    cubic.Add(a);
    cubic.Add(d);
    AddCubicExtremes(a, b, cc, d, &cubic);
    if (std::fabs(cubic.low - pieces.low) > slack || std::fabs(cubic.high - pieces.high) > slack) return false;
  }
  return true;
}

}  // namespace fontlib
