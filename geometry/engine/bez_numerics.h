// Numerical toolkit of the curve engine: polynomial roots up to degree three, vector
// arithmetic on BezPoint, the power-basis form of a cubic and small geometric predicates.
// Pure functions on doubles; nothing allocates and nothing fails.
#pragma once

#include "geometry/engine/bez_types.h"

// Real roots of a*t^2 + b*t + c (stable form). Returns how many were stored at the front of
// roots; with a complex pair, 0 is returned and roots holds its real and imaginary parts.
int BezSolveQuadratic(double a, double b, double c, double roots[2]);

// Signed cube root (a logarithm estimate refined by one Newton step).
double BezCubeRoot(double x);

// Real roots of a*t^3 + b*t^2 + c*t + d (Cardano). With one real root, 1 is returned and the
// complex pair's real and imaginary parts follow it in roots.
int BezSolveCubic(double a, double b, double c, double d, double roots[3]);

#include <cmath>

inline double BezHypot(double dx, double dy) {
  return std::sqrt(dx * dx + dy * dy);
}

// Coefficients of the derivative of a*t^3 + b*t^2 + c*t + d: (3a, 2b, c).
void BezPolyDerivative(double a, double b, double c, double out[3]);

// The small vector helpers are defined here so that the hot loops of intersection, winding
// and distance compile them inline.
inline BezPoint BezVecSub(BezPoint a, BezPoint b) {
  return {a.x - b.x, a.y - b.y};
}
inline BezPoint BezVecAdd(BezPoint a, BezPoint b) {
  return {a.x + b.x, a.y + b.y};
}
inline BezPoint BezVecScale(BezPoint a, double k) {
  return {a.x * k, a.y * k};
}
inline BezPoint BezVecNegate(BezPoint a) {
  return {-a.x, -a.y};
}
// Normalises in place and returns the former length; a zero vector stays zero.
double BezVecNormalize(BezPoint& v);
inline double BezVecDot(BezPoint a, BezPoint b) {
  return a.x * b.x + a.y * b.y;
}
inline double BezVecCross(BezPoint a, BezPoint b) {  // a.y*b.x - a.x*b.y
  return a.y * b.x - a.x * b.y;
}
BezPoint BezVecRotate(BezPoint a, BezPoint b);      // complex product
BezPoint BezVecRotateBack(BezPoint a, BezPoint b);  // a times the conjugate of b
BezPoint BezVecLonger(BezPoint a, BezPoint b);      // b when the lengths are equal
double BezBoxDiagonal(const BezBox& box);
inline BezPoint BezLerp(BezPoint p, BezPoint q, double t) {
  return {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t};
}

// Power-basis form: per axis the curve is ((a*t + b)*t + c)*t + d.
struct BezCoefficients {
  BezPoint a;
  BezPoint b;
  BezPoint c;
  BezPoint d;
};
BezCoefficients BezCurveCoefficients(const BezCurve& curve);
// The same as two arrays of four: x coefficients and y coefficients, highest degree first.
void BezCurveCoefficientArrays(const BezCurve& curve, double x[4], double y[4]);

inline bool BezPointsNear(BezPoint p, BezPoint q) {
  return std::fabs(p.x - q.x) + std::fabs(p.y - q.y) < kBezEpsilon;
}
bool BezNearLine(BezPoint p, BezPoint q, BezPoint r);
bool BezPointInTriangle(BezPoint a, BezPoint b, BezPoint c, BezPoint p);
double BezTriangleArea(BezPoint a, BezPoint b, BezPoint c, double margin);
bool BezCurveWithin(const BezCurve& curve, double r);
bool BezControlLegsCross(const BezCurve& curve);
// Whether neither control leg points back along the chord from its end. Inline: every pair of
// curves that meet at an end asks it of both.
inline bool BezControlsAhead(const BezCurve& k) {
  return !(BezVecDot(BezVecSub(k.p1, k.p0), BezVecSub(k.p3, k.p0)) < 0.0) &&
         !(BezVecDot(BezVecSub(k.p2, k.p3), BezVecSub(k.p0, k.p3)) < 0.0);
}

// Sign (1, 0, -1) of b*c - a*d, compared exactly with 0. Inline: the intersection search and
// the wedge tests ask it millions of times.
inline int BezCrossSign(double a, double b, double c, double d) {
  const double left = b * c;
  const double right = a * d;
  return left > right ? 1 : (left < right ? -1 : 0);
}
// Sign of c*b - a*d against a tolerance of (|a| + |b| + |c| + |d|) / 4000.
int BezCrossSignTolerant(double a, double b, double c, double d);

// Octagonal distance estimate: the larger difference plus half the smaller.
inline double BezApproxDistance(double x1, double y1, double x2, double y2) {
  const double dx = std::fabs(x1 - x2);
  const double dy = std::fabs(y1 - y2);
  return dy > dx ? dy + dx / 2.0 : dx + dy / 2.0;
}
// Half the control polygon's length plus its chord, each by BezApproxDistance.
double BezApproxLength(const BezCurve& curve);
// (x, y) moved by (dx, dy) scaled to the given length; unchanged for a direction of length
// at most the tolerance. The direction's length is rounded to single precision first.
void BezOffsetAlong(double dx, double dy, double length, double x, double y, BezPoint* out);
