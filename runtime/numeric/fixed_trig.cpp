// Trigonometry in Fixed degrees. Sines and arcsines come from tables by whole degree with
// linear interpolation; tangents and arctangents go through doubles.
#include <cmath>
#include <cstdlib>

#include "runtime/numeric/fixed.h"

#include "runtime/numeric/sine_tables.inc"

// Entries are unsigned 16-bit, so 1.0 (0x10000) has no place in this table; FixedSinDeg and
// FixedAsinDeg deal with it before they look here.
const uint16_t SineTable16[92] = {SINE_TABLE_16};
const int16_t SineTable12[92] = {SINE_TABLE_12};

namespace {

constexpr Fixed kDeg90 = 0x5A0000;
constexpr Fixed kDeg180 = 0xB40000;
constexpr Fixed kDeg270 = 0x10E0000;
constexpr Fixed kDeg360 = 0x1680000;
constexpr double kPi = 3.141592653589793;
// Not the same double as 180 / kPi: FixedTanDeg and FixedAtanDeg use this constant, the
// two-argument forms multiply by 180 and divide by kPi. Merging the two can change the last bit of
// a result.
constexpr double kDegreesPerRadian = 57.29577951;

int32_t WrapTo32(int64_t v) {
  return static_cast<int32_t>(static_cast<uint32_t>(v));
}
int64_t Magnitude64(int32_t v) {
  return v < 0 ? -static_cast<int64_t>(v) : v;
}
int16_t LowWord(int32_t v) {
  return static_cast<int16_t>(static_cast<uint16_t>(v));
}

}  // namespace

// Folds the angle into 0 to 90 degrees and keeps the sign apart: 210 degrees becomes 30 and 300
// becomes 60, both with negative set.
Fixed FixedSinDeg(Fixed angle) {
  while (angle < 0) angle += kDeg360;
  while (angle >= kDeg360) angle -= kDeg360;
  bool negative = false;
  if (angle < kDeg90) {
  } else if (angle < kDeg180) {
    angle = kDeg180 - angle;
  } else if (angle < kDeg270) {
    angle -= kDeg180;
    negative = true;
  } else {
    angle = kDeg360 - angle;
    negative = true;
  }
  int i = angle >> 16;
  int32_t f = angle & 0xFFFF;
  int32_t r;
  if (i == 90) {
    r = kFixedOne;
  } else {
    int32_t step = SineTable16[i + 1] - SineTable16[i];
    // The fraction's share of the step is truncated: half a degree into a step of 1001 adds 500.
    r = SineTable16[i] + static_cast<int32_t>(static_cast<uint32_t>(UMul16(f, step)) >> 16);
  }
  return negative ? -r : r;
}

Fixed FixedCosDeg(Fixed angle) {
  return FixedSinDeg(WrapTo32(static_cast<int64_t>(angle) + kDeg90));
}

Fixed FixedTanDeg(Fixed angle) {
  return DoubleToFixed(std::tan(FixedToDouble(angle) / kDegreesPerRadian));
}

// Bisects the table for the magnitude and puts the sign back at the end. An exact hit is a whole
// degree; otherwise the position between the entries lo and hi becomes the fraction: halfway
// between those for 30 and 31 gives 0x1E8000, 30.5 degrees.
Fixed FixedAsinDeg(Fixed a) {
  if (a == kFixedOne) return kDeg90;
  if (a == 0) return 0;
  if (a == -kFixedOne) return -kDeg90;
  int64_t b = Magnitude64(a);
  int lo = 0, hi = 91;
  while (hi > lo + 1) {
    int mid = (lo + hi) / 2;
    int64_t t = SineTable16[mid];
    if (t == b) return a < 0 ? -(mid << 16) : (mid << 16);
    if (t < b) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  int32_t r = WrapTo32(static_cast<int64_t>(FixedDivide(WrapTo32(b - SineTable16[lo]),
                                                        SineTable16[hi] - SineTable16[lo])) +
                       (static_cast<int64_t>(lo) << 16));
  return a < 0 ? WrapTo32(-static_cast<int64_t>(r)) : r;
}

Fixed FixedAcosDeg(Fixed a) {
  return WrapTo32(static_cast<int64_t>(kDeg90) - FixedAsinDeg(a));
}

Fixed FixedAtanDeg(Fixed a) {
  return DoubleToFixed(std::atan(FixedToDouble(a)) * kDegreesPerRadian);
}

// Takes x first, the reverse of std::atan2: (0, 1) gives 90 degrees. Both arguments have the same
// scale, which cancels, so the raw values go in unconverted.
Fixed FixedAtan2Deg(Fixed x, Fixed y) {
  return DoubleToFixed(std::atan2(static_cast<double>(y), static_cast<double>(x)) * 180.0 / kPi);
}

// Only the low 16 bits of each argument count, as signed values: x = 0x10000 acts as 0.
int32_t IntAngleDeg(int32_t x, int32_t y) {
  double radians = std::atan2(static_cast<double>(LowWord(y)), static_cast<double>(LowWord(x)));
  return DoubleToInt32Trunc(RoundDouble(radians * 180.0 / kPi));
}

int32_t IntAngleDeg360(int32_t x, int32_t y) {
  int32_t degrees = IntAngleDeg(x, y);
  if (LowWord(degrees) < 0) degrees += 360;
  return degrees;
}

double ShortVectorAngleDeg(int32_t x, int32_t y) {
  int16_t sx = LowWord(x), sy = LowWord(y);
  double degrees;
  // The axes are answered without std::atan2. The zero vector lands here too and gives 90, where
  // IntAngleDeg gives 0.
  if (sx == 0) {
    degrees = sy >= 0 ? 90.0 : -90.0;
  } else if (sy == 0) {
    degrees = sx >= 0 ? 0.0 : 180.0;
  } else {
    degrees = std::atan2(static_cast<double>(sy), static_cast<double>(sx)) * 180 / kPi;
  }
  if (degrees < 0) degrees += 360;
  return degrees;
}

int32_t SineTableInverse(int32_t s) {
  int32_t v = LowWord(s);
  // Brings the value into 0 to 4096 for the search: 5000 becomes 904, while 8192, whose low 12
  // bits are zero, becomes 4096.
  if (v > 4096) {
    v &= 0xFFF;
    if (v == 0) v = 4096;
  } else if (v < 0) {
    v &= 0xFFF;
  }
  int lo = 0, hi = 91;
  while (hi > lo + 1) {
    int mid = (lo + hi) / 2;
    int32_t t = SineTable12[mid];
    if (t == v) return mid * 16;
    if (t < v) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  int32_t span = SineTable12[hi] - SineTable12[lo];
  if (span == 0) return lo * 16;  // only between the two 4096 entries
  // A quarter of the way from 30 to 31 degrees gives 480 + 4 = 484 sixteenths; any remainder is
  // dropped.
  return lo * 16 + ((v - SineTable12[lo]) * 16) / span;
}

namespace {

// The dot product and the product of the lengths of u and v; answers false when the
// product of lengths is too small to divide by (that covers a zero dot product).
bool DotAndLength(FixedPoint u, FixedPoint v, Fixed& dot, Fixed& length) {
  dot = WrapTo32(static_cast<int64_t>(FixedMultiply(u.x, v.x)) + FixedMultiply(u.y, v.y));
  length = FixedMultiply(FixedLength(u.x, u.y), FixedLength(v.x, v.y));
  return !(length < Magnitude64(FixedDivide(kFixedOne, dot)));
}

}  // namespace

Fixed FixedVectorCos(FixedPoint u, FixedPoint v) {
  Fixed dot, length;
  if (!DotAndLength(u, v, dot, length)) return 0;
  return FixedDivide(dot, length);
}

// The cross product's magnitude gives the size of the angle through the arcsine, its sign the
// direction from u to v, and the sign of the cosine tells whether the angle passes 90 degrees.
Fixed FixedVectorAngle(FixedPoint u, FixedPoint v) {
  Fixed dot, length;
  if (!DotAndLength(u, v, dot, length)) return 0;
  Fixed cross = WrapTo32(static_cast<int64_t>(FixedMultiply(u.x, v.y)) - FixedMultiply(u.y, v.x));
  if (length < Magnitude64(FixedDivide(kFixedOne, cross))) return 0;
  Fixed c = FixedDivide(dot, length);
  Fixed s = FixedDivide(cross, length);
  // The shift by 4 turns 16.16 into the table's 4.12; the later one by 12 turns sixteenths of a
  // degree into Fixed, so 480 becomes 0x1E0000, 30 degrees.
  int32_t sixteenths = SineTableInverse(static_cast<int32_t>(Magnitude64(s) >> 4));
  Fixed angle = static_cast<int32_t>(static_cast<uint32_t>(sixteenths) << 12);
  if (s < 0) angle = -angle;
  if (c >= 0) return angle;
  // The arcsine stops at 90 degrees, so a negative cosine reflects it: 30 becomes 150 and -30
  // becomes -150.
  return s < 0 ? -kDeg180 - angle : kDeg180 - angle;
}
