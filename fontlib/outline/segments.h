// The three segment types of the library's geometry: VECTOR (straight), SHORTSPLINE
// (quadratic) and CURVE (cubic), on 32-bit integer points, evaluated in doubles; every
// conversion back to integers is RoundNearest. Also the hit query of a straight segment.
#pragma once

#include <cstdint>

#include "fontlib/outline/break_proc.h"
#include "fontlib/outline/points.h"

namespace fontlib {

// One vertex of a flattened curve and the forward-differencing step that reached it.
struct STEPPOINT {
  POINT point;
  int32_t step = 0;

  STEPPOINT() = default;
  explicit STEPPOINT(const POINT& p) : point(p) {}
};

// Callers flatten into arrays of this many records (element 0 is the start point).
constexpr int kFlattenRecords = 41;
constexpr int kMaxFlattenSteps = 40;

// The target of a hit test and what the last segment test found.
struct HITQUERY {
  POINT target;
  int32_t tolerance = 0;
  int32_t toleranceSquared = 0;
  int32_t tests = 0;
  DPOINT nearest;
  double t = 0;
  double distanceSquared = 0;

  void Init(const POINT& p, int32_t tol) {
    target = p;
    tolerance = tol;
    toleranceSquared = WrapMul(tol, tol);
    tests = 0;
    nearest = DPOINT();
  }
};

struct VECTOR {
  POINT p0, p1;

  VECTOR() = default;
  VECTOR(const POINT& a, const POINT& b) : p0(a), p1(b) {}

  DPOINT PointAt(double t) const;
  POINT GridPointAt(double t) const { return POINT::FromDouble(PointAt(t)); }
  IBOX Box() const {
    IBOX b;
    b.SetFromPoints(p0, p1);
    return b;
  }
  int IsTooLarge() const { return p0.IsTooLarge() || p1.IsTooLarge(); }
  double RelativePosition(const DPOINT& q) const;
  int XAtY(int32_t y, int32_t* x) const;
  int Intersect(const VECTOR& other, DPOINT* crossing, double* t) const;
  int HitTest(HITQUERY& query) const;
};

struct CURVE;

// A cubic segment in double precision: start, first control, second control, end. The
// curve conversion uses it for the exact part of a cubic between two parameters.
struct DCURVE {
  DPOINT p0, p1, p2, p3;
};

// One step of de Casteljau's construction: (1 - t)·u + t·v, coordinate by coordinate.
inline DPOINT DeCasteljauStep(const DPOINT& u, const DPOINT& v, double t) {
  return DPOINT((1 - t) * u.x + t * v.x, (1 - t) * u.y + t * v.y);
}

// The inner control points of the part over [t0, t1] of the cubic (q0, q1, q2, q3), unrounded:
// the blossom values f(t0, t0, t1) and f(t0, t1, t1), which share their first step at t0.
inline void CubicPartInnerPoints(const DPOINT& q0, const DPOINT& q1, const DPOINT& q2,
                                 const DPOINT& q3, double t0, double t1, DPOINT* s1, DPOINT* s2) {
  const DPOINT a0 = DeCasteljauStep(q0, q1, t0), a1 = DeCasteljauStep(q1, q2, t0);
  const DPOINT a2 = DeCasteljauStep(q2, q3, t0);
  *s1 = DeCasteljauStep(DeCasteljauStep(a0, a1, t0), DeCasteljauStep(a1, a2, t0), t1);
  *s2 = DeCasteljauStep(DeCasteljauStep(a0, a1, t1), DeCasteljauStep(a1, a2, t1), t1);
}

struct SHORTSPLINE {
  POINT p0, p1, p2;

  SHORTSPLINE() = default;
  SHORTSPLINE(const POINT& a, const POINT& b, const POINT& c) : p0(a), p1(b), p2(c) {}
  SHORTSPLINE(const POINT& start, const VECTOR& v) : p0(start), p1(v.p0), p2(v.p1) {}

  DPOINT PointAt(double t) const;
  POINT GridPointAt(double t) const { return POINT::FromDouble(PointAt(t)); }
  IBOX ControlBox() const {
    IBOX b;
    b.SetFromPoints(p0, p2);
    return b.Extend(p1);
  }
  int IsTooLarge() const { return p0.IsTooLarge() || p1.IsTooLarge() || p2.IsTooLarge(); }
  SHORTSPLINE PartBefore(double t) const;
  SHORTSPLINE PartAfter(double t) const;
  SHORTSPLINE Part(double a, double b) const;
  CURVE ToCurve() const;
  SHORTSPLINE Halved() const {
    return SHORTSPLINE(p0.Divide(2), p1.Divide(2), p2.Divide(2));
  }
  int Flatten(STEPPOINT* out, int maxSteps) const;
  int FlattenPoints(POINT* out, int maxSteps) const;
  int FlattenPointsHalved(POINT* out, int maxSteps) const;
  int BreakAtLine(BREAKPROC proc, const VECTOR& line, int maxSteps) const;
};

struct CURVE {
  POINT p0, p1, p2, p3;

  CURVE() = default;
  CURVE(const POINT& a, const POINT& b, const POINT& c, const POINT& d)
      : p0(a), p1(b), p2(c), p3(d) {}

  DPOINT PointAt(double t) const;
  double XAt(double t) const { return PointAt(t).x; }
  double YAt(double t) const { return PointAt(t).y; }
  POINT GridPointAt(double t) const { return POINT::FromDouble(PointAt(t)); }
  IBOX ControlBox() const {
    IBOX a, b;
    a.SetFromPoints(p1, p2);
    b.SetFromPoints(p0, p3);
    return a.Union(b);
  }
  IBOX Bounds() const;
  // The curve's extent along one axis (0: x, 1: y) as Bounds measures it there.
  void AxisBounds(int axis, int32_t* lo, int32_t* hi) const;
  int IsTooLarge() const {
    return p0.IsTooLarge() || p1.IsTooLarge() || p2.IsTooLarge() || p3.IsTooLarge();
  }
  CURVE PartBefore(double t) const;
  CURVE PartAfter(double t) const;
  CURVE Part(double a, double b) const;
  // The part between t0 and t1, unrounded: the points at t0 and t1 and the blossom values
  // at (t0, t0, t1) and (t0, t1, t1).
  DCURVE ExactPart(double t0, double t1) const;
  double Length(int n) const;
  // (Cross(S, T), Cross(T, D), Cross(D, S)) with D, S, T the difference vectors: the cubic
  // is flat when all three are zero, and its inflections coincide when they have a double
  // root.
  QUADCOEFFS InflectionCoefficients() const;
  int IsStraight() const;
  int Flatten(STEPPOINT* out, int maxSteps) const;
  int FlattenPoints(POINT* out, int maxSteps) const;
  int BreakAtLine(BREAKPROC proc, const VECTOR& line, int maxSteps) const;
  void BreakAtExtremes(BREAKPROC proc, int flags) const;
};

}  // namespace fontlib
