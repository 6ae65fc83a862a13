/*
 * Does the arithmetic of path editing on 16.16 coordinates: tests, root finding, drag constraints
 * and line crossings. Most results come back through reference or array parameters. The solvers
 * return how many roots they wrote and LineIntersect whether it wrote a point, so a caller has to
 * look at the return value before reading them. ConstrainDrag picks between its own square rule,
 * SnapToAxis and ConstrainTo45, then optionally mirrors the start.
 */
#include "model/paths/fixed_geometry.h"

#include <cmath>

namespace {

constexpr Fixed kVectorBound = 0x5A810000;  // 23169.0: x² + y² in whole units stays below 2^31
constexpr Fixed kLinearLimit = 32;          // |a| <= 32/65536 counts as zero
constexpr Fixed kNearZero = 128;
constexpr Fixed kSin22_5 = 25080;           // sin 22.5° in 16.16
constexpr Fixed kSixtyDegrees = 0x3C0000;

double CubeRoot(double x) {
  return x > 0 ? std::pow(x, 1.0 / 3.0) : -std::pow(-x, 1.0 / 3.0);
}

double D(Fixed v) { return static_cast<double>(v); }

}  // namespace

bool FixedNearZero(Fixed v) { return v > -kNearZero && v < kNearZero; }

bool FixedWithin(Fixed dx, Fixed dy, Fixed limit) {
  return std::abs(static_cast<int64_t>(dx)) < limit && std::abs(static_cast<int64_t>(dy)) < limit;
}

bool ValueBetween(Fixed v, Fixed a, Fixed b) {
  return a <= b ? (v >= a && v <= b) : (v >= b && v <= a);
}

bool SegmentsTouch(Fixed a0, Fixed a1, Fixed b0, Fixed b1) {
  return ValueBetween(b0, a0, a1) || ValueBetween(b1, a0, a1) || ValueBetween(a0, b0, b1) ||
         ValueBetween(a1, b0, b1);
}

// Both components are halved together so that the direction survives, apart from the low bits
// lost: (40000.0, 10000.0) becomes (20000.0, 5000.0) after one pass.
void ScaleVectorIntoRange(Fixed x, Fixed y, FixedPoint& out) {
  while (x > kVectorBound || x <= -kVectorBound || y > kVectorBound || y <= -kVectorBound) {
    x >>= 1;
    y >>= 1;
  }
  out = {x, y};
}

int16_t SolveQuadratic(Fixed a, Fixed b, Fixed c, Fixed& r1, Fixed& r2) {
  const double fa = FixedToDouble(a), fb = FixedToDouble(b), fc = FixedToDouble(c);
  const double disc = fb * fb - 4.0 * fa * fc;
  // A positive discriminant whose root becomes 0 in 16.16 counts as a double root below. For t² -
  // 3t + 2, h is 1.0 and d is 2.0, giving r1 = 1.0 and r2 = 2.0.
  const Fixed h = disc > 0 ? DoubleToFixed(std::sqrt(disc)) : 0;
  if (std::abs(static_cast<int64_t>(a)) > kLinearLimit) {
    const Fixed d = WrapMul(a, 2);
    if (h > 0) {
      r1 = WrapNeg(FixedDivide(WrapAdd(b, h), d));
      r2 = FixedDivide(WrapSub(h, b), d);
      return 2;
    }
    if (disc >= 0) {
      r1 = WrapNeg(FixedDivide(b, d));
      return 1;
    }
    return 0;
  }
  // With a near zero the equation is taken as b·t + c = 0; with b near zero too there is no root
  // to report, whatever c is.
  if (std::abs(static_cast<int64_t>(b)) > kLinearLimit) {
    r1 = WrapNeg(FixedDivide(c, b));
    return 1;
  }
  return 0;
}

int16_t SolveDepressedCubic(Fixed a, Fixed b, Fixed c, Fixed out[3]) {
  const double fa = FixedToDouble(a), fb = FixedToDouble(b), fc = FixedToDouble(c);
  // The substitution gives y³ + 3·p3·y + 2·q2 = 0, and the sign of q2² + p3³ separates three real
  // roots from one.
  const double p3 = (fb - fa * fa / 3.0) / 3.0;
  const double q2 = (fa * (fa * fa * 0.074074074 - fb / 3.0) + fc) / 2.0;
  const double disc = q2 * q2 + p3 * p3 * p3;
  // Here p3 must be negative, so both square roots are defined. For t³ - 3t, r is 2 and phi is 90
  // / 3 = 30 degrees, giving 0, -1.732 and 1.732 in out[0..2].
  if (disc <= -1e-7) {
    const Fixed r = DoubleToFixed(2.0 * std::sqrt(-p3));
    const Fixed phi = FixedAcosDeg(DoubleToFixed(-q2 / std::sqrt(-p3 * p3 * p3))) / 3;
    out[2] = FixedMultiply(r, FixedCosDeg(phi));
    out[1] = FixedMultiply(WrapNeg(r), FixedCosDeg(WrapSub(phi, kSixtyDegrees)));
    out[0] = FixedMultiply(WrapNeg(r), FixedCosDeg(WrapAdd(phi, kSixtyDegrees)));
    return 3;
  }
  if (disc > 1e-7) {
    const double s = std::sqrt(disc);
    out[0] = DoubleToFixed(CubeRoot(s - q2) + CubeRoot(-q2 - s));
    return 1;
  }
  // A discriminant this close to zero is taken as a double root and a single one: y³ - 3y + 2 has
  // q2 = 1 and gives 1 and -2.
  out[0] = DoubleToFixed(CubeRoot(q2));
  out[1] = WrapMul(out[0], -2);
  return 2;
}

Fixed CubicPolyEval(Fixed a, Fixed b, Fixed c, Fixed d, Fixed t) {
  if (t > 0 && t < kFixedOne) {
    return WrapAdd(d, FixedMultiply(t, WrapAdd(c, FixedMultiply(t, WrapAdd(b, FixedMultiply(t, a))))));
  }
  if (t == kFixedOne) return WrapAdd(WrapAdd(a, b), WrapAdd(c, d));
  return d;
}

void SnapToAxis(Fixed x0, Fixed y0, Fixed x1, Fixed y1, FixedPoint& out) {
  // Doubles keep a difference wider than 32 bits from wrapping and choosing the wrong axis; equal
  // distances go to the vertical.
  const double dx = std::fabs(D(x1) - D(x0)), dy = std::fabs(D(y1) - D(y0));
  out = dy < dx ? FixedPoint{x1, y0} : FixedPoint{x0, y1};
}

// The shorter leg is compared with 0.3827 of the longer one. From (0, 0), an end at (10, 3) goes
// to (10, 0), while (10, 5) exceeds 3.83 and goes to (10, 10).
void ConstrainTo45(Fixed x0, Fixed y0, Fixed x1, Fixed y1, FixedPoint& out) {
  const Fixed dx = WrapSub(x1, x0), dy = WrapSub(y1, y0);
  const Fixed adx = WrapAbs(dx), ady = WrapAbs(dy);
  if (ady < adx) {
    out = {x1, y0};
    if (ady > FixedMultiply(adx, kSin22_5)) out.y = dy >= 0 ? WrapAdd(y0, adx) : WrapSub(y0, adx);
  } else {
    out = {x0, y1};
    if (adx > FixedMultiply(ady, kSin22_5)) out.x = dx >= 0 ? WrapAdd(x0, ady) : WrapSub(x0, ady);
  }
}

void ConstrainDrag(Fixed x0, Fixed y0, Fixed x1, Fixed y1, bool square, bool constrain,
                   bool from_centre, bool axes_only, FixedPoint& start, FixedPoint& end) {
  FixedPoint s{x0, y0}, e{x1, y1};
  if (constrain) {
    const Fixed dx = WrapSub(x1, x0), dy = WrapSub(y1, y0);
    if (square) {
      const Fixed d = WrapAbs(dx) >= WrapAbs(dy) ? WrapAbs(dx) : WrapAbs(dy);
      e = {dx >= 0 ? WrapAdd(x0, d) : WrapSub(x0, d), dy >= 0 ? WrapAdd(y0, d) : WrapSub(y0, d)};
    } else if (axes_only) {
      SnapToAxis(x0, y0, x1, y1, e);
    } else {
      ConstrainTo45(x0, y0, x1, y1, e);
    }
  }
  // Mirrors the end through the start, which becomes the centre: start (10, 10) and end (14, 12)
  // give (6, 8) to (14, 12). It has to follow the constraint so that the mirrored corner obeys it
  // too.
  if (from_centre) s = {WrapSub(WrapMul(s.x, 2), e.x), WrapSub(WrapMul(s.y, 2), e.y)};
  start = s;
  end = e;
}

bool LineIntersect(FixedPoint p1, FixedPoint d1, FixedPoint p2, FixedPoint d2, FixedPoint& out) {
  // Lines nearly parallel to an axis are handled first, so the crossing keeps their fixed
  // coordinate exactly and the divisions below have usable divisors.
  if (FixedNearZero(d1.y)) {
    if (FixedNearZero(d2.x)) {
      out = {p2.x, p1.y};
      return true;
    }
    if (FixedNearZero(d2.y)) return false;
    out = {WrapAdd(p2.x, FixedMulDiv(WrapSub(p1.y, p2.y), d2.x, d2.y)), p1.y};
    return true;
  }
  if (FixedNearZero(d2.y)) {
    if (FixedNearZero(d1.x)) {
      out = {p1.x, p2.y};
      return true;
    }
    out = {WrapAdd(p1.x, FixedMulDiv(WrapSub(p2.y, p1.y), d1.x, d1.y)), p2.y};
    return true;
  }
  if (FixedNearZero(d1.x)) {
    if (FixedNearZero(d2.x)) return false;
    out = {p1.x, WrapAdd(p2.y, FixedMulDiv(WrapSub(p1.x, p2.x), d2.y, d2.x))};
    return true;
  }
  if (FixedNearZero(d2.x)) {
    out = {p2.x, WrapAdd(p1.y, FixedMulDiv(WrapSub(p2.x, p1.x), d1.y, d1.x))};
    return true;
  }
  const double det = D(d1.y) * D(d2.x) - D(d1.x) * D(d2.y);
  if (det == 0) return false;
  const double x = (D(d1.x) * D(d2.x) * (D(p2.y) - D(p1.y)) + D(d2.x) * D(d1.y) * D(p1.x) -
                    D(d1.x) * D(d2.y) * D(p2.x)) / det;
  const double y = d1.x != 0 ? D(p1.y) + D(d1.y) * (x - D(p1.x)) / D(d1.x)
                             : D(p2.y) + D(d2.y) * (x - D(p2.x)) / D(d2.x);
  // Written as negated range tests so that a NaN fails as well; casting such a value to Fixed
  // would be undefined.
  if (!(x >= -2147483647.0 && x <= 2147483647.0) || !(y >= -2147483647.0 && y <= 2147483647.0)) {
    return false;
  }
  out = {static_cast<Fixed>(std::trunc(x)), static_cast<Fixed>(std::trunc(y))};
  return true;
}
