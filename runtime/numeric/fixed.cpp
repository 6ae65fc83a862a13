// Conversions, rounding, products, quotients and 64-bit helpers of the 16.16 library.
#include "runtime/numeric/fixed.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "runtime/core/failure.h"

namespace {

// Two's-complement wrap of a 64-bit result into 32 bits (sums that wrap by design).
int32_t Wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }
int32_t Wrap32u(uint32_t v) { return static_cast<int32_t>(v); }

int16_t Low16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

}  // namespace

double FixedToDouble(Fixed a) { return a / 65536.0; }

Fixed DoubleToFixed(double x) { return RoundScaledHalfAway(x * 65536.0); }

Fixed FloatToFixed(float x) { return DoubleToFixed(static_cast<double>(x)); }

bool FloatIsFixedExact(float x) {
  int32_t t = DoubleToInt32Trunc(static_cast<double>(x) * 65536.0);
  float back = static_cast<float>(t / 65536.0);
  return back == x;
}

double RoundDouble(double x) { return std::floor(x + 0.5); }

int16_t FixedRound(Fixed a) {
  uint32_t v = static_cast<uint32_t>(a) - (a < 0 ? 1u : 0u) + 0x8000u;
  return Low16(Wrap32u(v) >> 16);
}

int16_t FixedTrunc(Fixed a) {
  int64_t v = a;
  int64_t r = v >= 0 ? (v >> 16) : -((-v) >> 16);
  return Low16(static_cast<int32_t>(r));
}

Fixed FixedIntPart(Fixed a) {
  int64_t v = a;
  if (v >= 0) return Wrap32(v & 0xFFFF0000LL);
  return Wrap32(-((-v) & 0xFFFF0000LL));
}

Fixed FixedRoundFixed(Fixed a) {
  int32_t r = Wrap32u(static_cast<uint32_t>(a) + 0x8000u);
  if (r <= 0) r = Wrap32u(static_cast<uint32_t>(r) - 1u);
  return Wrap32u(static_cast<uint32_t>(r) & 0xFFFF0000u);
}

Fixed FixedRoundHalfUp(Fixed a) {
  return Wrap32u((static_cast<uint32_t>(a) + 0x8000u) & 0xFFFF0000u);
}

Fixed IntToFixedClamped(int32_t n) {
  if (n > 32767) return kFixedMax;
  if (n < -32768) return kFixedMin;
  return Wrap32u(static_cast<uint32_t>(n) << 16);
}

Wide FixedToWide(Fixed a) {
  return Wide{a >> 16, (static_cast<uint32_t>(a) & 0xFFFFu) << 16};
}

Wide LongToWide(int32_t n) { return Wide{n < 0 ? -1 : 0, static_cast<uint32_t>(n)}; }

Fixed WideToFixedTrunc(Wide w) {
  return Wrap32u((static_cast<uint32_t>(w.high) << 16) | (w.low >> 16));
}

Fixed WideToFixed(Wide w) {
  uint32_t v = static_cast<uint32_t>(WideToFixedTrunc(w));
  if (w.low & 0x8000u) v += 1;
  return Wrap32u(v);
}

int32_t WideRoundToInt(Wide w) {
  if (w.low > 0x80000000u) return Wrap32u(static_cast<uint32_t>(w.high) + 1u);
  return w.high;
}

Fixed FixedMultiplyChecked(Fixed a, Fixed b) {
  if (a == 0 || b == 0) return 0;
  if (a == kFixedOne) return b;
  if (b == kFixedOne) return a;
  double p = static_cast<double>(a) * static_cast<double>(b) / 65536.0;
  double rounded = p < 0 ? std::trunc(p - 1.0 + 0.5) : std::trunc(p + 0.5);
  if (rounded > 2147483647.0 || rounded < -2147483647.0) {
    Failure(0, 0);
    return kDoubleOutOfRange;  // only when no failure frame is pushed
  }
  return static_cast<int32_t>(rounded);
}

Fixed FixedDivide(Fixed a, Fixed b) {
  if (b == 0) return a >= 0 ? kFixedMax : kFixedMin;
  return RoundScaledHalfAway(static_cast<double>(a) / static_cast<double>(b) * 65536.0);
}

Fixed FixedFarEdge(Fixed origin, Fixed extent, Fixed scale) {
  Fixed reach = FixedDivide(extent, scale);
  if (reach == kDoubleOutOfRange) reach = (extent < 0) != (scale < 0) ? kFixedMin : kFixedMax;
  return FixedHeld(int64_t{origin} + reach);
}

Fixed FixedHeld(int64_t wide) { return static_cast<Fixed>(std::clamp<int64_t>(wide, kFixedMin, kFixedMax)); }

int32_t FixedMulDiv(int32_t a, int32_t b, int32_t c) {
  Wide w;
  Wide64Multiply(a, b, w);
  return Wide64DivideToInt(w, c);
}

int16_t FixedMulShortRound(Fixed a, int32_t b) {
  return FixedRound(FixedMultiply(a, Wrap32u(static_cast<uint32_t>(Low16(b)) << 16)));
}

Fixed FixedAdd3Checked(Fixed a, Fixed b, Fixed c) {
  // The integer part of the exact sum, from the three integer parts and the carry out of the
  // three fraction parts; nothing here can overflow.
  int32_t fractions = (a & 0xFFFF) + (b & 0xFFFF) + (c & 0xFFFF);
  int32_t integer = (a >> 16) + (b >> 16) + (c >> 16) + (fractions >> 16);
  if (integer > 32767 || integer < -32767) {
    Failure(kErrNotEnoughMemory, 0);
  }
  return Wrap32(static_cast<int64_t>(a) + b + c);
}

int32_t MulDivShort(int32_t a, int32_t b, int32_t c) {
  int32_t divisor = Low16(c);
  // A zero divisor has no quotient; answer the out-of-range value instead of trapping.
  if (divisor == 0) return kDoubleOutOfRange;
  return (Low16(a) * Low16(b)) / divisor;
}

int32_t MulDivRound(int32_t a, int32_t b, int32_t c) {
  int32_t divisor = Low16(c);
  if (divisor == 0) return kDoubleOutOfRange;
  double q = static_cast<double>(Low16(a)) * Low16(b) / divisor;
  return q < 0 ? DoubleToInt32Trunc(q - 1.0 + 0.5) : DoubleToInt32Trunc(q + 0.5);
}

int32_t SMul16(int32_t a, int32_t b) { return Low16(a) * Low16(b); }

int32_t UMul16(int32_t a, int32_t b) {
  return Wrap32u(static_cast<uint32_t>(a & 0xFFFF) * static_cast<uint32_t>(b & 0xFFFF));
}

int32_t SquareShort(int32_t a) { return Low16(a) * Low16(a); }

int32_t MulUnsignedShort(int32_t a, int32_t b) {
  return Wrap32u(static_cast<uint32_t>(a) * (static_cast<uint32_t>(b) & 0xFFFFu));
}

void Wide64Add(const Wide& x, const Wide& y, Wide& out) {
  uint32_t low = x.low + y.low;
  uint32_t high = static_cast<uint32_t>(x.high) + static_cast<uint32_t>(y.high);
  if (low < x.low) high += 1;
  out = Wide{Wrap32u(high), low};
}

Wide& Wide64Negate(Wide& w) {
  bool low_was_zero = w.low == 0;
  w.low = 0u - w.low;
  w.high = low_was_zero ? Wrap32u(0u - static_cast<uint32_t>(w.high)) : ~w.high;
  return w;
}

void Wide64Multiply(int32_t a, int32_t b, Wide& out) {
  int32_t sign = a ^ b;
  uint32_t ua = a < 0 ? 0u - static_cast<uint32_t>(a) : static_cast<uint32_t>(a);
  uint32_t ub = b < 0 ? 0u - static_cast<uint32_t>(b) : static_cast<uint32_t>(b);
  uint32_t ah = ua >> 16, al = ua & 0xFFFF, bh = ub >> 16, bl = ub & 0xFFFF;
  uint32_t hh = ah * bh, ll = al * bl, m1 = al * bh, m2 = ah * bl;
  uint32_t mid = m1 + m2;
  if (mid < m1) hh += 0x10000;
  Wide product{Wrap32u(hh), ll};
  Wide middle{Wrap32u(mid >> 16), (mid & 0xFFFF) << 16};
  Wide64Add(product, middle, out);
  if (sign < 0) Wide64Negate(out);
}

int32_t Wide64DivideToInt(const Wide& w, int32_t d) {
  double dividend = static_cast<double>(w.high) * 4294967296.0 + static_cast<double>(w.low);
  double q = dividend / static_cast<double>(d);
  if (std::isnan(q)) return kDoubleOutOfRange;  // 0 / 0
  if (q < -2147483648.0) return INT32_MIN;
  if (q > 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(q);
}

bool FixedUnitVector(FixedPoint from, FixedPoint to, FixedPoint& out) {
  int32_t dx = Wrap32(static_cast<int64_t>(to.x) - from.x);
  int32_t dy = Wrap32(static_cast<int64_t>(to.y) - from.y);
  int32_t len = FixedLength(dx, dy);
  if (len == 0) {
    out = FixedPoint{dx, dy};
    return false;
  }
  out = FixedPoint{FixedDivide(dx, len), FixedDivide(dy, len)};
  if (out.x > kFixedOne) {
    out = FixedPoint{kFixedOne, 0};
  } else if (out.y > kFixedOne) {
    out = FixedPoint{0, kFixedOne};
  } else if (out.x < -kFixedOne) {
    out = FixedPoint{-kFixedOne, 0};
  } else if (out.y < -kFixedOne) {
    out = FixedPoint{0, -kFixedOne};
  }
  return true;
}

Fixed FixedMulDivClamped(Fixed a, Fixed b, Fixed c) {
  double v = FixedToDouble(a) * FixedToDouble(b) / FixedToDouble(c);
  // 0 * x / 0 has no value; zero scaled by any factor stays zero.
  if (std::isnan(v)) return 0;
  if (v > 32767.0) v = 32767.0;
  if (v < -32767.0) v = -32767.0;
  return DoubleToFixed(v);
}
