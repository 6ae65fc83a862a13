/*
 * Transforms 16-bit points about a centre in double precision, narrowing the result back to 16
 * bits, and solves quadratics for their real roots.
 */
#include "fontlib/outline/points.h"

namespace fontlib {

DPOINT SHORTPOINT::UnitVector() const {
  double l = std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y);
  if (l == 0) return DPOINT();
  return DPOINT(x / l, y / l);
}

SHORTPOINT SHORTPOINT::ScaleAbout(const DPOINT& f, const DPOINT& c) const {
  return SHORTPOINT(RoundToInt(c.x + (x - c.x) * f.x), RoundToInt(c.y + (y - c.y) * f.y));
}

SHORTPOINT SHORTPOINT::SkewAbout(const DPOINT& f, const DPOINT& c) const {
  return SHORTPOINT(DoubleToInt32(x + (y - c.y) * f.x), DoubleToInt32(y + (x - c.x) * f.y));
}

SHORTPOINT SHORTPOINT::RotateAbout(const DPOINT& sc, const DPOINT& c) const {
  double dx = x - c.x, dy = y - c.y;
  double sinT = sc.x, cosT = sc.y;
  // With sc = (1, 0) about the origin, (10, 0) becomes (0, 10).
  return SHORTPOINT(RoundToInt(cosT * dx + c.x - sinT * dy), RoundToInt(cosT * dy + c.y + sinT * dx));
}

int QuadraticRoots(double a, double b, double c, double roots[2]) {
  if (a == 0) {
    // No root is reported even when c is 0 too and every value solves it.
    if (b == 0) return 0;
    roots[0] = -c / b;
    return 1;
  }
  double f = -b / (2 * a);
  // For x² - 3x + 2, f is 1.5 and d is 0.25, giving 1 and 2, the smaller first.
  double d = f * f - c / a;
  if (d < 0) return 0;
  if (d == 0) {
    roots[0] = f;
    return 1;
  }
  double s = std::sqrt(d);
  roots[0] = f - s;
  roots[1] = f + s;
  return 2;
}

int QuadraticRootsInUnitInterval(double a, double b, double c, double roots[2]) {
  double all[2];
  int n = QuadraticRoots(a, b, c, all);
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    if (all[i] >= 0 && all[i] <= 1) roots[kept++] = all[i];
  }
  return kept;
}

}  // namespace fontlib
