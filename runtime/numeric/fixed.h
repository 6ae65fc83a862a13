// Signed 16.16 fixed-point arithmetic, 64-bit intermediate values, integer roots and
// trigonometry in fixed degrees.
//
// Every coordinate, measure and angle of the application layer is a `Fixed`; the rounding
// rules here decide the coordinates stored in documents, so each function is bit exact.
// Floating intermediates are IEEE doubles; every double-to-integer conversion truncates
// toward zero and gives 0x80000000 when the value does not fit in 32 bits (or is NaN).
#pragma once

#include <cstdint>

using Fixed = int32_t;

inline constexpr Fixed kFixedOne = 0x10000;
inline constexpr Fixed kFixedHalf = 0x8000;
inline constexpr Fixed kFixedMax = 0x7FFFFFFF;
inline constexpr Fixed kFixedMin = static_cast<Fixed>(0x80000001);  // negative saturation limit
inline constexpr int32_t kDoubleOutOfRange = static_cast<int32_t>(0x80000000);

// A 64-bit value as two words: high (signed) first, low (unsigned) second. Serves as a
// 64-bit integer and as a 32.32 fixed number.
struct Wide {
  int32_t high;
  uint32_t low;
  friend bool operator==(const Wide&, const Wide&) = default;
};

struct FixedPoint {
  Fixed x;
  Fixed y;
  friend bool operator==(const FixedPoint&, const FixedPoint&) = default;
};

// Truncates toward zero; NaN or a value outside the 32-bit range gives 0x80000000.
inline int32_t DoubleToInt32Trunc(double x) {
  if (!(x > -2147483649.0 && x < 2147483648.0)) return kDoubleOutOfRange;
  return static_cast<int32_t>(x);
}

// A value already scaled to 16.16 units, rounded half away from zero the way DoubleToFixed
// rounds: negative values subtract 1.0 then add 0.5, in that order.
inline int32_t RoundScaledHalfAway(double p) {
  if (p < 0) return DoubleToInt32Trunc(p - 1.0 + 0.5);
  return DoubleToInt32Trunc(p + 0.5);
}

// Conversions and rounding.
double FixedToDouble(Fixed a);
Fixed DoubleToFixed(double x);
Fixed FloatToFixed(float x);
bool FloatIsFixedExact(float x);
double RoundDouble(double x);
int16_t FixedRound(Fixed a);
int16_t FixedTrunc(Fixed a);
Fixed FixedIntPart(Fixed a);
Fixed FixedRoundFixed(Fixed a);
Fixed FixedRoundHalfUp(Fixed a);
Fixed IntToFixedClamped(int32_t n);
Wide FixedToWide(Fixed a);
Wide LongToWide(int32_t n);
Fixed WideToFixed(Wide w);
Fixed WideToFixedTrunc(Wide w);
int32_t WideRoundToInt(Wide w);

// Products, quotients and sums. The product is inline: transforms map every point through it.
// a × b / 65536 rounded half away from zero, as the double product rounds it. Below 2^46 the
// double product, its scaling and the half added are all exact, so whole numbers give the
// same answer without leaving the integer unit; larger products take the doubles.
constexpr int64_t kFixedExactProductBelow = int64_t{1} << 46;
// The product's rounding for a whole-number product k with |k| < 2^46 (the result fits a
// Fixed), without a branch: half away from zero is (k + half) >> 16 above zero and
// (k + half - 1) >> 16 below it.
inline int64_t FixedRoundExactProduct(int64_t k) { return (k + kFixedHalf - static_cast<int64_t>(k < 0)) >> 16; }
inline Fixed FixedMultiply(Fixed a, Fixed b) {
  const int64_t k = int64_t{a} * b;
  if (k > -kFixedExactProductBelow && k < kFixedExactProductBelow) return static_cast<Fixed>(FixedRoundExactProduct(k));
  return RoundScaledHalfAway(static_cast<double>(a) * static_cast<double>(b) / 65536.0);
}
Fixed FixedMultiplyChecked(Fixed a, Fixed b);  // raises Failure(0, 0) on overflow
Fixed FixedDivide(Fixed a, Fixed b);
int32_t FixedMulDiv(int32_t a, int32_t b, int32_t c);
int16_t FixedMulShortRound(Fixed a, int32_t b);
Fixed FixedAdd3Checked(Fixed a, Fixed b, Fixed c);  // raises Failure(-108, 0) on overflow
// origin + extent / scale (FixedDivide), held at the end of the range that a tiny scale or a
// far origin would carry it past: the far edge of an area given in device units, in the units
// of a coordinate system with that origin and scale.
Fixed FixedFarEdge(Fixed origin, Fixed extent, Fixed scale);
// A sum worked in 64 bits, held within the fixed range (kFixedMin..kFixedMax).
Fixed FixedHeld(int64_t wide);
int32_t MulDivShort(int32_t a, int32_t b, int32_t c);
int32_t MulDivRound(int32_t a, int32_t b, int32_t c);
int32_t SMul16(int32_t a, int32_t b);
int32_t UMul16(int32_t a, int32_t b);
int32_t SquareShort(int32_t a);
int32_t MulUnsignedShort(int32_t a, int32_t b);
void Wide64Add(const Wide& x, const Wide& y, Wide& out);
Wide& Wide64Negate(Wide& w);
void Wide64Multiply(int32_t a, int32_t b, Wide& out);
int32_t Wide64DivideToInt(const Wide& w, int32_t d);

// Roots and lengths.
int16_t IntSqrt(int32_t n);
int16_t IntHypot(int32_t x, int32_t y);
int32_t FixedLength(int32_t x, int32_t y);
Fixed FixedSqrt(Fixed a);
int32_t PointLineDistance(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t px, int32_t py,
                          int16_t* length_cache);
void PointAtDistance(int32_t dx, int32_t dy, int32_t dist, int32_t x0, int32_t y0,
                     FixedPoint& out);
Fixed FixedVectorCos(FixedPoint u, FixedPoint v);
Fixed FixedVectorAngle(FixedPoint u, FixedPoint v);

// Trigonometry; angles are Fixed degrees.
extern const uint16_t SineTable16[92];
extern const int16_t SineTable12[92];
Fixed FixedSinDeg(Fixed angle);
Fixed FixedCosDeg(Fixed angle);
Fixed FixedTanDeg(Fixed angle);
Fixed FixedAsinDeg(Fixed a);
Fixed FixedAcosDeg(Fixed a);
Fixed FixedAtanDeg(Fixed a);
Fixed FixedAtan2Deg(Fixed x, Fixed y);
int32_t IntAngleDeg(int32_t x, int32_t y);
int32_t IntAngleDeg360(int32_t x, int32_t y);
double ShortVectorAngleDeg(int32_t x, int32_t y);
int32_t SineTableInverse(int32_t s);  // 4.12 sine -> sixteenths of a degree

// Vector helpers.
bool FixedUnitVector(FixedPoint from, FixedPoint to, FixedPoint& out);
Fixed FixedMulDivClamped(Fixed a, Fixed b, Fixed c);
