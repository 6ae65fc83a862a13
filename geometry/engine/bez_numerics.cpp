/*
 * Solves polynomials up to degree three, converts cubics to power-basis coefficients and answers
 * small questions of side, nearness and length. The cubic solver hands over to the quadratic one
 * when its leading coefficient vanishes or a root at zero can be split off. The triangle and
 * leg-crossing tests both rest on one edge-side sign. Nothing is remembered between calls, so they
 * may come in any order.
 */
#include "geometry/engine/bez_numerics.h"

#include <cmath>

namespace {
// Sine of 120 degrees; it carries the first trigonometric root of a cubic to the other two.
constexpr double kSqrt3Half = 0.8660254037844386;
// A quotient of this size or more counts as a root at infinity and is dropped.
constexpr double kHuge = 5e99;
}  // namespace

int BezSolveQuadratic(double a, double b, double c, double roots[2]) {
  roots[0] = 0.0;
  roots[1] = 0.0;
  const double h = -b / 2.0;
  const double disc = h * h - a * c;
  if (disc < 0.0) {
    roots[0] = h / a;
    roots[1] = std::sqrt(-disc) / a;
    return 0;
  }
  // Both terms of q have the same sign, so nothing cancels; the second root then comes from the
  // product of the roots, c/a. For t² - 3t + 2, h = 1.5 and disc = 0.25 give q = 2 and the roots
  // 2/1 and 2/2. With a = 0, q is -b and only c/q = -c/b remains.
  const double q = h >= 0.0 ? h + std::sqrt(disc) : h - std::sqrt(disc);
  int n = 0;
  if (a != 0.0 && std::fabs(q / a) < kHuge) roots[n++] = q / a;
  if (q != 0.0 && std::fabs(c / q) < kHuge) roots[n++] = c / q;
  return n;
}

// Works on the magnitude, since the logarithm needs a positive number, and restores the sign at
// the end. Close to 1 the estimate is the linear expansion 1 + (m - 1)/3 instead.
double BezCubeRoot(double x) {
  if (x == 0.0) return 0.0;
  if (std::fabs(x) == 1.0) return x;
  const double m = std::fabs(x);
  double y = std::fabs(m - 1.0) <= 1e-6 ? 1.0 + (m - 1.0) / 3.0 : std::exp(std::log(m) / 3.0);
  y = (2.0 * y + m / (y * y)) / 3.0;
  return x < 0.0 ? -y : y;
}

int BezSolveCubic(double a, double b, double c, double d, double roots[3]) {
  const double limit = std::fabs(a) * 1e100;
  if (a == 0.0 || std::fabs(b) > limit || std::fabs(c) > limit || std::fabs(d) > limit) {
    roots[2] = 0.0;
    return BezSolveQuadratic(b, c, d, roots);
  }
  // Zero is a root, so t is factored out; a complex pair of the remaining quadratic lands in
  // roots[1] and roots[2], as the contract asks.
  if (d == 0.0) {
    roots[0] = 0.0;
    return BezSolveQuadratic(a, b, c, roots + 1) + 1;
  }
  const double ba = b / a;
  const double ca = c / a;
  const double da = d / a;
  // Substituting t = x - u removes the square term and leaves x³ + 3px + 2q = 0, whose
  // discriminant decides the case.
  const double u = ba / 3.0;
  const double p = (ca - ba * u) / 3.0;
  const double q = (da - ca * u) / 2.0 + u * u * u;
  const double disc = q * q + p * p * p;
  // A negative discriminant forces p < 0, so the square root is real. For t³ - 6t² + 11t - 6, u =
  // -2, p = -1/3 and q = 0 give phi3 = 30 degrees and the roots 3, 1, 2: they are not sorted.
  if (disc < 0.0) {
    const double r = std::sqrt(-p);
    const double cos_phi = q / (p * r);
    const double phi3 = std::atan2(std::sqrt(1.0 - cos_phi * cos_phi), cos_phi) / 3.0;
    const double c3 = std::cos(phi3);
    const double s3 = std::sin(phi3);
    roots[0] = 2.0 * r * c3 - u;
    roots[1] = 2.0 * r * (-0.5 * c3 - kSqrt3Half * s3) - u;
    roots[2] = 2.0 * r * (-0.5 * c3 + kSqrt3Half * s3) - u;
    return 3;
  }
  // The double root is stored twice, so the count is still 3.
  if (disc == 0.0) {
    const double k = BezCubeRoot(-q);
    roots[0] = 2.0 * k - u;
    roots[1] = -k - u;
    roots[2] = -k - u;
    return 3;
  }
  const double sd = std::sqrt(disc);
  const double s1 = BezCubeRoot(sd - q);
  const double s2 = BezCubeRoot(-q - sd);
  roots[0] = s1 + s2 - u;
  roots[1] = -0.5 * (s1 + s2) - u;
  roots[2] = kSqrt3Half * (s1 - s2);
  return 1;
}

void BezPolyDerivative(double a, double b, double c, double out[3]) {
  out[0] = 3.0 * a;
  out[1] = 2.0 * b;
  out[2] = c;
}

double BezVecNormalize(BezPoint& v) {
  const double len = std::sqrt(v.x * v.x + v.y * v.y);
  if (len != 0.0) {
    v.x /= len;
    v.y /= len;
  }
  return len;
}

BezPoint BezVecRotate(BezPoint a, BezPoint b) {
  return {a.x * b.x - a.y * b.y, a.y * b.x + a.x * b.y};
}
BezPoint BezVecRotateBack(BezPoint a, BezPoint b) {
  return {a.x * b.x + a.y * b.y, a.y * b.x - a.x * b.y};
}
BezPoint BezVecLonger(BezPoint a, BezPoint b) {
  return BezVecDot(a, a) > BezVecDot(b, b) ? a : b;
}
double BezBoxDiagonal(const BezBox& box) {
  return BezHypot(box.max_x - box.min_x, box.max_y - box.min_y);
}

BezCoefficients BezCurveCoefficients(const BezCurve& k) {
  BezCoefficients out;
  out.a = {k.p3.x - 3.0 * k.p2.x + 3.0 * k.p1.x - k.p0.x,
           k.p3.y - 3.0 * k.p2.y + 3.0 * k.p1.y - k.p0.y};
  out.b = {3.0 * k.p2.x - 6.0 * k.p1.x + 3.0 * k.p0.x, 3.0 * k.p2.y - 6.0 * k.p1.y + 3.0 * k.p0.y};
  out.c = {3.0 * (k.p1.x - k.p0.x), 3.0 * (k.p1.y - k.p0.y)};
  out.d = k.p0;
  return out;
}

void BezCurveCoefficientArrays(const BezCurve& curve, double x[4], double y[4]) {
  const BezCoefficients k = BezCurveCoefficients(curve);
  x[0] = k.a.x;
  x[1] = k.b.x;
  x[2] = k.c.x;
  x[3] = k.d.x;
  y[0] = k.a.y;
  y[1] = k.b.y;
  y[2] = k.c.y;
  y[3] = k.d.y;
}

bool BezNearLine(BezPoint p, BezPoint q, BezPoint r) {
  // Equal p and q define no line, so the answer is false even when r lies on them.
  if (p == q) return false;
  const double cross = (r.y - p.y) * (q.x - p.x) - (r.x - p.x) * (q.y - p.y);
  return std::fabs(cross) <= kBezEpsilon * BezHypot(q.x - p.x, q.y - p.y);
}

namespace {
// Orientation of p against the edge from -> to, as BezCrossSign gives it.
int EdgeSide(BezPoint from, BezPoint to, BezPoint p) {
  return BezCrossSign(to.x - from.x, to.y - from.y, p.x - from.x, p.y - from.y);
}
}  // namespace

bool BezPointInTriangle(BezPoint a, BezPoint b, BezPoint c, BezPoint p) {
  static constexpr bool kInside[14] = {true,  true,  false, true, true,  false, false,
                                       false, false, true,  true, false, true,  true};
  const int s1 = EdgeSide(a, c, p);
  const int s2 = EdgeSide(c, b, p);
  const int s3 = EdgeSide(b, a, p);
  // The three signs form one number from -13 to 13, and dropping its sign makes both windings
  // alike. Entries are true exactly where no two signs oppose: (1, 1, 0) gives 12, inside on an
  // edge, while (1, 1, -1) gives 11, outside.
  const int index = 9 * s1 + 3 * s2 + s3;
  return kInside[index < 0 ? -index : index];
}

double BezTriangleArea(BezPoint a, BezPoint b, BezPoint c, double margin) {
  const double area = std::fabs((c.x - a.x) * (b.y - a.y) - (b.x - a.x) * (c.y - a.y)) / 2.0;
  if (margin == 0.0) return area;
  // The margin widens the square root of the area, not the area: 4 with margin 1 gives 9.
  const double r = std::sqrt(area) + margin;
  return r * r;
}

bool BezCurveWithin(const BezCurve& k, double r) {
  const BezPoint pts[3] = {k.p1, k.p2, k.p3};
  for (const BezPoint& p : pts) {
    if (!(std::fabs(p.x - k.p0.x) < r && std::fabs(p.y - k.p0.y) < r)) return false;
  }
  return true;
}

bool BezControlLegsCross(const BezCurve& k) {
  const int a0 = EdgeSide(k.p3, k.p2, k.p0);
  const int a1 = EdgeSide(k.p3, k.p2, k.p1);
  // A leg that merely touches the other's line gives a zero side and does not count as crossing.
  if (a0 == 0 || a1 == 0 || a0 == a1) return false;
  const int b3 = EdgeSide(k.p0, k.p1, k.p3);
  const int b2 = EdgeSide(k.p0, k.p1, k.p2);
  return b3 != 0 && b2 != 0 && b3 != b2;
}

int BezCrossSignTolerant(double a, double b, double c, double d) {
  const double m = c * b - a * d;
  // The tolerance grows linearly but m grows with the square, so the scale matters: (1, 0, 0, 1)
  // gives -1, yet the same values times 0.0001 give 0.
  const double w = (std::fabs(a) + std::fabs(b) + std::fabs(c) + std::fabs(d)) / 4000.0;
  return m > w ? 1 : (m < -w ? -1 : 0);
}

double BezApproxLength(const BezCurve& k) {
  return (BezApproxDistance(k.p0.x, k.p0.y, k.p1.x, k.p1.y) +
          BezApproxDistance(k.p1.x, k.p1.y, k.p2.x, k.p2.y) +
          BezApproxDistance(k.p2.x, k.p2.y, k.p3.x, k.p3.y) +
          BezApproxDistance(k.p3.x, k.p3.y, k.p0.x, k.p0.y)) /
         2.0;
}

void BezOffsetAlong(double dx, double dy, double length, double x, double y, BezPoint* out) {
  // The length is kept in single precision and so compared with the tolerance.
  const float dir_length_f = static_cast<float>(std::sqrt(dx * dx + dy * dy));
  const double dir_length = dir_length_f;
  double ox = 0.0;
  double oy = 0.0;
  if (dir_length_f > static_cast<float>(kBezEpsilon)) {
    // Dividing by the larger component keeps the divisor away from zero; a negative length moves
    // backwards.
    if (std::fabs(dy) < std::fabs(dx)) {
      ox = length * dx / dir_length;
      oy = ox * dy / dx;
    } else {
      oy = length * dy / dir_length;
      ox = oy * dx / dy;
    }
  }
  *out = {x + ox, y + oy};
}
