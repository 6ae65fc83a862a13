// Integer and fixed square roots, vector lengths and point distances. They work on integers
// only and scale large inputs down by halving, so they are cheap enough per drawn point.
#include <algorithm>
#include <bit>
#include <cstdlib>

#include "runtime/numeric/fixed.h"

namespace {

// Vectors are halved until every component is below this bound, so that x*x + y*y stays
// below 2^31.
constexpr int64_t kHypotBound = 23169;

int32_t ShiftLeftWrap(int32_t v, int k) {
  return static_cast<int32_t>(static_cast<uint32_t>(v) << k);
}

int64_t Abs64(int32_t v) { return v < 0 ? -static_cast<int64_t>(v) : v; }

// The fewest halvings that bring a magnitude below kHypotBound, and so the larger of two
// components and with it the smaller: found from its width (below 2^15 first, then one more
// when it is still 23169 or above) rather than halving step by step.
int HalvingsBelowBound(uint64_t magnitude) {
  int halvings = std::max(0, static_cast<int>(std::bit_width(magnitude)) - 15);
  if ((magnitude >> halvings) >= static_cast<uint64_t>(kHypotBound)) ++halvings;
  return halvings;
}

}  // namespace

int16_t IntSqrt(int32_t n) {
  if (n < 5) return static_cast<int16_t>((n + 1) / 2);
  if (n < 0x204) {
    int32_t a = 3, m = n - 4;
    do {
      a += 2;
      m -= a;
    } while (m >= 0);
    return static_cast<int16_t>(a / 2);
  }
  if (n > 0x3FFF0000) return 0x7FFF;
  int32_t a, b;
  if (n < 0x10000) {
    b = n >> 5;
    a = 64;
  } else {
    b = n >> 8;
    a = 512;
    if (b >= 0x10000) {
      b >>= 4;
      a <<= 4;
    }
  }
  while (b > a) {
    b >>= 1;
    a *= 2;
  }
  // Two Newton steps from the estimate between a / 2 and b.
  int32_t g = ((a >> 1) + b) >> 1;
  g = (n / g + g) >> 1;
  return static_cast<int16_t>((n / g + g) / 2);
}

int16_t IntHypot(int32_t x, int32_t y) {
  return IntSqrt(SquareShort(x) + SquareShort(y));
}

int32_t FixedLength(int32_t x, int32_t y) {
  const int64_t ax = Abs64(x), ay = Abs64(y);
  const int halvings = HalvingsBelowBound(static_cast<uint64_t>(std::max(ax, ay)));
  if (ax == 0 || ay == 0) {
    // Along an axis the root taken below is that of one square under 23169², which IntSqrt
    // answers exactly: the length is the magnitude with the bits the halving drops cleared,
    // wrapped to 32 bits.
    return ShiftLeftWrap(static_cast<int32_t>((ax | ay) >> halvings), halvings);
  }
  return ShiftLeftWrap(
      IntHypot(static_cast<int32_t>(ax >> halvings), static_cast<int32_t>(ay >> halvings)),
      halvings);
}

Fixed FixedSqrt(Fixed a) {
  if (a == kFixedOne) return kFixedOne;
  if (a <= 0) return 0;
  int32_t d;
  if (a > 0x3FFF0001) {
    d = IntSqrt(a >> 2) << 9;
  } else if (a > 0x3FFF00) {
    d = IntSqrt(a) << 8;
  } else {
    d = IntSqrt(a << 8) << 4;
  }
  int64_t sum = static_cast<int64_t>(d) + FixedDivide(a, d);
  return static_cast<int32_t>(sum >> 1);
}

int32_t PointLineDistance(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t px, int32_t py,
                          int16_t* length_cache) {
  auto diff = [](int32_t p, int32_t q) {
    return static_cast<int32_t>(static_cast<uint32_t>(p) - static_cast<uint32_t>(q));
  };
  int32_t dx = diff(x1, x0), dy = diff(y1, y0), ex = diff(px, x0), ey = diff(py, y0);
  int64_t m = Abs64(dx);
  for (int32_t v : {dy, ex, ey}) m = std::max(m, Abs64(v));
  int k = 0;
  while (m > kHypotBound) {
    m >>= 1;
    ++k;
  }
  dx >>= k;
  dy >>= k;
  ex >>= k;
  ey >>= k;
  if (dx == 0 && dy == 0) return ShiftLeftWrap(IntHypot(ex, ey), k);
  int32_t length;
  if (length_cache != nullptr && *length_cache > 0) {
    length = *length_cache;
  } else {
    length = IntHypot(dx, dy);
    if (length_cache != nullptr) *length_cache = static_cast<int16_t>(length);
  }
  int32_t cross = std::abs(SMul16(ex, dy) - SMul16(ey, dx));
  return ShiftLeftWrap(cross / length, k);
}

void PointAtDistance(int32_t dx, int32_t dy, int32_t dist, int32_t x0, int32_t y0,
                     FixedPoint& out) {
  int32_t length = FixedLength(dx, dy);
  int32_t ox = 0, oy = 0;
  if (length != 0) {
    if (Abs64(dx) > Abs64(dy)) {
      ox = FixedMulDiv(dist, dx, length);
      oy = FixedMulDiv(ox, dy, dx);
    } else {
      oy = FixedMulDiv(dist, dy, length);
      ox = FixedMulDiv(oy, dx, dy);
    }
  }
  out.x = static_cast<int32_t>(static_cast<uint32_t>(x0) + static_cast<uint32_t>(ox));
  out.y = static_cast<int32_t>(static_cast<uint32_t>(y0) + static_cast<uint32_t>(oy));
}
