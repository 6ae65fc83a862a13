// Plain functions on 16.16 coordinates shared by the path classes, the Bezier routines, the
// editing tools and the TrueType preparation: near-zero and range tests, vector scaling,
// roots of quadratic and depressed cubic polynomials, cubic evaluation, the axis and
// 45-degree constraints of drags, and the crossing of two lines. None allocates, keeps
// state or raises.
#pragma once

#include <cstdint>

#include "runtime/numeric/fixed.h"

// Coordinates are added and subtracted as the 32-bit words they are: an overflow wraps
// instead of being undefined.
inline Fixed WrapAdd(Fixed a, Fixed b) {
  return static_cast<Fixed>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline Fixed WrapSub(Fixed a, Fixed b) {
  return static_cast<Fixed>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline Fixed WrapMul(Fixed a, int32_t k) {
  return static_cast<Fixed>(static_cast<uint32_t>(a) * static_cast<uint32_t>(k));
}
inline Fixed WrapNeg(Fixed a) { return WrapSub(0, a); }
inline Fixed WrapAbs(Fixed a) { return a < 0 ? WrapNeg(a) : a; }
inline FixedPoint PointAdd(FixedPoint a, FixedPoint b) {
  return {WrapAdd(a.x, b.x), WrapAdd(a.y, b.y)};
}
inline FixedPoint PointSub(FixedPoint a, FixedPoint b) {
  return {WrapSub(a.x, b.x), WrapSub(a.y, b.y)};
}

// |v| < 128 (1/512 unit): zero for direction tests.
bool FixedNearZero(Fixed v);
// |dx| < limit and |dy| < limit.
bool FixedWithin(Fixed dx, Fixed dy, Fixed limit);
// a <= v <= b or b <= v <= a.
bool ValueBetween(Fixed v, Fixed a, Fixed b);
// Whether the intervals a0..a1 and b0..b1 on one axis share a value.
bool SegmentsTouch(Fixed a0, Fixed a1, Fixed b0, Fixed b1);
// Halves the vector (arithmetic shifts) until both components lie in
// (-23169.0, 23169.0].
void ScaleVectorIntoRange(Fixed x, Fixed y, FixedPoint& out);
// Real roots of a·t² + b·t + c (0, 1 or 2); roots are not limited to [0, 1].
int16_t SolveQuadratic(Fixed a, Fixed b, Fixed c, Fixed& r1, Fixed& r2);
// Roots of the depressed form (y = t + a/3) of t³ + a·t² + b·t + c: 1, 2 or 3 values in
// out[0..]; the caller subtracts a/3 to get t.
int16_t SolveDepressedCubic(Fixed a, Fixed b, Fixed c, Fixed out[3]);
// A·t³ + B·t² + C·t + D for 0 < t < 1.0; A + B + C + D at exactly 1.0; D for any other t.
Fixed CubicPolyEval(Fixed a, Fixed b, Fixed c, Fixed d, Fixed t);
// The end moved onto the horizontal or vertical through the start.
void SnapToAxis(Fixed x0, Fixed y0, Fixed x1, Fixed y1, FixedPoint& out);
// The end moved onto the horizontal, the vertical or a diagonal through the start.
void ConstrainTo45(Fixed x0, Fixed y0, Fixed x1, Fixed y1, FixedPoint& out);
// The drag rectangle of the shape and selection tools under the modifier flags.
void ConstrainDrag(Fixed x0, Fixed y0, Fixed x1, Fixed y1, bool square, bool constrain,
                   bool from_centre, bool axes_only, FixedPoint& start, FixedPoint& end);
// The crossing of the line through p1 with direction d1 and the line through p2 with
// direction d2; false when they are parallel or the crossing is out of range.
bool LineIntersect(FixedPoint p1, FixedPoint d1, FixedPoint p2, FixedPoint d2, FixedPoint& out);
