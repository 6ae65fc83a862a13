// Scalar helpers of the font library: its one rounding rule and small integer helpers.
#pragma once

#include <cmath>
#include <cstdint>

#include "bytes/byte_swap.h"

namespace fontlib {

// The nearest integer with halves going down (2.5 -> 2, -2.5 -> -3), as a double. Every
// scaled, blended or converted coordinate of the library is rounded this way.
inline double RoundNearest(double x) { return std::ceil(x - 0.5); }

// Double to i32 with a defined result everywhere: NaN gives 0, values beyond the range
// saturate. Inputs are already whole numbers (RoundNearest) or truncate toward zero.
inline int32_t DoubleToInt32(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// Round to the nearest and convert.
inline int32_t RoundToInt(double v) { return DoubleToInt32(RoundNearest(v)); }

// Low 16 bits of a 32-bit value, as stored in contour nodes.
inline int16_t LowShort(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

// 32-bit arithmetic that wraps like the machine does (no undefined signed overflow).
inline int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t WrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t WrapMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

inline int32_t IntAbs(int32_t v) { return v < 0 ? WrapSub(0, v) : v; }
inline int16_t ShortAbs(int16_t v) { return v < 0 ? LowShort(-static_cast<int32_t>(v)) : v; }
inline double AbsDouble(double x) { return x < 0 ? -x : x; }
inline double MinDouble(double a, double b) { return b > a ? a : b; }
inline double MaxDouble(double a, double b) { return b < a ? a : b; }
inline void SwapInt(int32_t* a, int32_t* b) {
  int32_t t = *a;
  *a = *b;
  *b = t;
}
inline void SwapShorts(int16_t* a, int16_t* b) {
  int16_t t = *a;
  *a = *b;
  *b = t;
}
inline uint32_t ByteSwap32(uint32_t v) { return bytes::SwapLong(v); }
// Bit n of a set of 32-bit words; a missing set means "every bit".
inline int BitTest(const uint32_t* set, int32_t n) {
  if (set == nullptr) return 1;
  return (set[n / 32] >> (n % 32)) & 1u;
}
inline int32_t ShortMax() { return 32767; }
inline int32_t IntMax() { return 2147483647; }
// The largest 32-bit unsigned count (all bits set). Lists divide it by their entry size to
// get the largest number of entries they allow.
inline uint32_t MaxCount() { return 2u * static_cast<uint32_t>(IntMax()) + 1u; }
inline int Sign(int32_t i) { return i < 0 ? -1 : (i > 0 ? 1 : 0); }
inline int32_t MinInt(int32_t a, int32_t b) { return a < b ? a : b; }
inline int32_t SquareInt(int32_t a) { return WrapMul(a, a); }
inline double SquareDouble(double x) { return x * x; }
inline int IsEven(int32_t a) { return (a & 1) == 0; }
inline int IsOdd(int32_t a) { return a & 1; }

// The coefficients of a*t^2 + b*t + c that the curve conversion derives from a cubic to
// classify it (see CURVE::InflectionCoefficients). Both tests are exact, without tolerance.
struct QUADCOEFFS {
  double a = 0.0;
  double b = 0.0;
  double c = 0.0;

  // b^2 = 4ac exactly (the two roots coincide); a NaN anywhere compares unequal.
  int HasDoubleRoot() const { return SquareDouble(b) == 4.0 * a * c ? 1 : 0; }
  // All three coefficients are zero (-0.0 counts as zero).
  int IsZero() const {
    if (a != 0.0) return 0;
    if (b != 0.0) return 0;
    return c == 0.0 ? 1 : 0;
  }
};

// Real roots of a*t^2 + b*t + c = 0: with f = -b/2a and d = f^2 - c/a, two roots f - sqrt(d)
// and f + sqrt(d), one (a double root once) or none; a = 0 falls back to the linear root.
// Returns the number of roots.
int QuadraticRoots(double a, double b, double c, double roots[2]);
// The same, keeping only roots with 0 <= t <= 1, in their order.
int QuadraticRootsInUnitInterval(double a, double b, double c, double roots[2]);

}  // namespace fontlib
