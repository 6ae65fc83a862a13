#include "geometry/fitting/fit_measure.h"

#include <algorithm>
#include <cstdlib>

#include "geometry/fitting/length_divisor.h"
#include "geometry/fitting/sample_sequence.h"

namespace {

int16_t Clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

// Small squares, the deviations of points near the segment mostly, have their roots looked up:
// a table read does not wait on the square root unit.
constexpr int kRootedSquares = 1024;
struct RootTable {
  uint8_t root[kRootedSquares];
};
constexpr RootTable MakeRootTable() {
  RootTable t{};
  for (int r = 0, n = 0; n < kRootedSquares; ++n) {
    if ((r + 1) * (r + 1) <= n) ++r;
    t.root[n] = static_cast<uint8_t>(r);
  }
  return t;
}
constexpr RootTable kRoots = MakeRootTable();

// Floor of the square root of n (at least 1). Below 2^52, n converts exactly and its correctly
// rounded root lies at least 2^-27 short of the next whole number, more than half a unit in the
// last place there: the root truncates to the floor as it is. Larger n have the floor corrected.
int64_t RootPastTable(int64_t n) {
  int64_t r = static_cast<int64_t>(__builtin_sqrt(static_cast<double>(n)));
  if (n < (int64_t{1} << 52)) return r;
  while (r * r > n) --r;
  while ((r + 1) * (r + 1) <= n) ++r;
  return r;
}
// Floor of the square root of n, 0 for n below 1.
inline int64_t ISqrt64(int64_t n) {
  if (n <= 0) return 0;
  return n < kRootedSquares ? kRoots.root[n] : RootPastTable(n);
}

// cr² / len2 truncated, as its quotient in long double truncates (cr fits 33 bits, len2 is
// below 2^34). Where |cr| is below 2^31 and the quotient below 2^30 the whole division gives
// the same: cr² is then exact in the long double's 64-bit mantissa, and its rounded quotient
// lies within 2^-34 of the true one, while a quotient that is not whole lies at least
// 1 / len2 > 2^-34 short of the next whole number. The long double's conversion back to an
// integer switches the rounding mode twice, which stalls; it is left to the rare rest.
int64_t SquareOverLength(int64_t cr, int64_t len2) {
  constexpr int64_t kExactCross = int64_t{1} << 31;
  constexpr uint64_t kExactQuotient = uint64_t{1} << 30;
  if (cr > -kExactCross && cr < kExactCross) {
    const uint64_t q = static_cast<uint64_t>(cr * cr) / static_cast<uint64_t>(len2);
    if (q < kExactQuotient) return static_cast<int64_t>(q);
  }
  return static_cast<int64_t>(static_cast<long double>(cr) * cr / len2);
}

int64_t Cross(SampleVector a, SampleVector b, SampleVector c) {
  return (int64_t{b.x} - a.x) * (int64_t{c.y} - a.y) - (int64_t{b.y} - a.y) * (int64_t{c.x} - a.x);
}

}  // namespace

int32_t ExactLength(int32_t x, int32_t y) {
  return static_cast<int32_t>(ISqrt64(int64_t{x} * x + int64_t{y} * y));
}

int16_t StretchChordLength(const SampleFitContext& cx, int a, int b) {
  int32_t sum = 0;
  int i = a;
  int n = SampleSpan(cx, a, b);
  for (int k = 0; k < n; ++k) {
    int j = SampleNext(cx, i);
    sum += PointDistance(cx.at(i), cx.at(j));
    if (sum >= kChordCap) return kChordCap;
    i = j;
  }
  return static_cast<int16_t>(sum);
}

SampleVector OffsetAlong(SampleVector v, int32_t h, SampleVector p) {
  int32_t len = ExactLength(v.x, v.y);
  if (len == 0) return p;
  int32_t ox, oy;
  if (std::abs(v.x) >= std::abs(v.y)) {
    ox = static_cast<int32_t>(int64_t{h} * v.x / len);
    oy = static_cast<int32_t>(int64_t{ox} * v.y / v.x);
  } else {
    oy = static_cast<int32_t>(int64_t{h} * v.y / len);
    ox = static_cast<int32_t>(int64_t{oy} * v.x / v.y);
  }
  return {Clamp16(int64_t{p.x} + ox), Clamp16(int64_t{p.y} + oy)};
}

SampleVector AimHandle(SampleVector c, SampleVector p, SampleVector v) {
  int64_t lv = ExactLength(v.x, v.y);
  if (lv == 0) return c;
  int64_t lc = ExactLength(int32_t{c.x} - p.x, int32_t{c.y} - p.y);
  return {Clamp16(p.x + int64_t{v.x} * lc / lv), Clamp16(p.y + int64_t{v.y} * lc / lv)};
}

int64_t SegmentDistanceSquared(SampleVector a, SampleVector b, SampleVector c) {
  int64_t abx = int64_t{b.x} - a.x, aby = int64_t{b.y} - a.y;
  int64_t acx = int64_t{c.x} - a.x, acy = int64_t{c.y} - a.y;
  int64_t dot = acx * abx + acy * aby;
  int64_t len2 = abx * abx + aby * aby;
  if (dot > 0 && dot < len2) {
    return SquareOverLength(abx * acy - aby * acx, len2);
  }
  if (dot >= len2 && len2 > 0) {
    int64_t bx = int64_t{c.x} - b.x, by = int64_t{c.y} - b.y;
    return bx * bx + by * by;
  }
  return acx * acx + acy * acy;
}

int16_t ChordDeviation(const SampleFitContext& cx, int a, int b, int limit, bool* bulges,
                       bool strict) {
  SampleVector pa = VectorOf(cx.at(a)), pb = VectorOf(cx.at(b));
  int span = SampleSpan(cx, a, b);
  int64_t limit2 = int64_t{limit} * limit;
  int64_t largest = 0, firstNine = 0, lastTen = 0, posSum = 0, negSum = 0;
  int changes = 0;
  bool positive = true;
  if (bulges) *bulges = false;
  int i = a;
  for (int k = 1; k < span; ++k) {
    i = SampleNext(cx, i);
    SampleVector c = VectorOf(cx.at(i));
    int64_t d2 = SegmentDistanceSquared(pa, pb, c);
    if (d2 > limit2) return static_cast<int16_t>(limit + 1);
    largest = std::max(largest, d2);
    if (strict) continue;
    int64_t side = Cross(pa, pb, c);
    if (side != 0 && (side > 0) != positive) {
      ++changes;
      positive = side > 0;
    }
    if (side >= 0) posSum += d2; else negSum += d2;
    if (k <= 9) firstNine = std::max(firstNine, d2);
    if (span - k <= 10) lastTen = std::max(lastTen, d2);
  }
  if (!strict && bulges) {
    int64_t half = (int64_t{span} * largest + 1) / 2;
    bool even = changes > span / 8 || std::llabs(posSum - negSum) >= half ||
                (posSum <= 4 * negSum && negSum <= 4 * posSum) ||
                (2 * firstNine >= largest && 2 * lastTen >= largest);
    *bulges = !even;
  }
  return static_cast<int16_t>(ISqrt64(largest));
}

namespace {

// One coordinate of a cubic as CubicAt evaluates it: p0 + b·t + c·t² + d·t³, t = m / len, each
// product truncated as the nested form goes.
struct CubicCoefficients {
  int64_t p0, b, c, d;
};

CubicCoefficients CoefficientsOf(int32_t p0, int32_t c1, int32_t c2, int32_t p3) {
  const int64_t b = 3 * (int64_t{c1} - p0);
  const int64_t c = 3 * (int64_t{c2} - c1) - b;
  return {p0, b, c, p3 - c - b - p0};
}

int32_t Evaluate(const CubicCoefficients& k, int32_t m, int32_t len) {
  int64_t v = k.d * m / len + k.c;
  v = v * m / len + k.b;
  v = v * m / len + k.p0;
  return static_cast<int32_t>(v);
}

// The segment being measured, its coefficients worked out once, x and y side by side in the
// two lanes of a pair of doubles. Positions run from 0 to len (not 0), and with 16-bit points
// every value of the nested form stays below 2^22 in magnitude: the products stay below 2^37,
// whole numbers the doubles hold exactly, and the quotients by len, through its reciprocal, fit
// 32 bits. Each lane thus goes through CubicAt's integer steps with the same results.
class CubicWalk {
 public:
  using XYLanes = LengthDivisor::Pair;

  CubicWalk(SampleVector p0, SampleVector c1, SampleVector c2, SampleVector p3, int32_t len) : len_(len) {
    const CubicCoefficients x = CoefficientsOf(p0.x, c1.x, c2.x, p3.x), y = CoefficientsOf(p0.y, c1.y, c2.y, p3.y);
    p0_ = XYLanes{double(x.p0), double(y.p0)};
    b_ = XYLanes{double(x.b), double(y.b)};
    c_ = XYLanes{double(x.c), double(y.c)};
    d_ = XYLanes{double(x.d), double(y.d)};
  }

  // The segment's point at position m of len.
  XYLanes PlaceAt(int32_t m) const {
    const double t = m;
    XYLanes v = len_.Divide(d_ * t) + c_;
    v = len_.Divide(v * t) + b_;
    return len_.Divide(v * t) + p0_;
  }

 private:
  XYLanes p0_, b_, c_, d_;
  LengthDivisor len_;
};

// The squared distance of pt from a place: a whole number below 2^47 (offsets below 2^23),
// which the double holds exactly, so it compares with other whole numbers as they do.
double SquaredDistance(CubicWalk::XYLanes place, SampleVector pt) {
  const CubicWalk::XYLanes off = place - CubicWalk::XYLanes{double(pt.x), double(pt.y)};
  const CubicWalk::XYLanes squares = off * off;
  return squares[0] + squares[1];
}
int64_t RootOf(double square) {
  return ISqrt64(static_cast<int64_t>(square));
}

// The walk along the segment towards each stretch point's nearest place, in steps from 0 to
// len. The walk for one point starts where the walk for the previous point stopped and only
// moves on, so the places ahead of it are worked out a block at a time: the places of a block
// do not depend on one another, and their evaluations overlap instead of each waiting on the
// one before (as the first step of each point's walk otherwise would).
class NearestWalk {
 public:
  NearestWalk(const CubicWalk& curve, int32_t step, int32_t len)
      : curve_(curve), step_(step), len_(len), last_((len + step - 1) / step) {
    block_[0] = curve.PlaceAt(0);
  }
  NearestWalk(const NearestWalk&) = delete;
  NearestWalk& operator=(const NearestWalk&) = delete;

  int32_t Position() const { return PositionOf(stop_); }

  // Walks on while pt's distance from the segment, rounded down, falls (or, with ties, does not
  // grow) and answers that distance where the walk stops. Distances are compared by their
  // squares, the rounded root of a square worked out only where a comparison needs it: a square
  // no larger than the current one never rounds to a larger distance, and one rounds below the
  // current distance r exactly when it is below r², to r when below (r + 1)². The squares stay
  // doubles, whole numbers compared exactly, so that the walk's decision does not wait on their
  // conversion.
  template <bool kTies>
  int32_t Nearest(SampleVector pt) {
    double d2 = SquaredDistance(*here_, pt);
    int64_t root = -1;
    auto rooted = [&] {
      if (root < 0) root = RootOf(d2);
      return root;
    };
    while (stop_ < last_) {
      if (here_ + 1 == end_) Refill();
      const double nd2 = SquaredDistance(here_[1], pt);
      const bool nearer = kTies ? nd2 <= d2 || nd2 < double((rooted() + 1) * (rooted() + 1))
                                : nd2 < d2 && nd2 < double(rooted() * rooted());
      if (!nearer) break;
      ++stop_;
      ++here_;
      d2 = nd2;
      root = -1;
    }
    return static_cast<int32_t>(rooted());
  }

 private:
  static constexpr int32_t kBlock = 8;

  // Stop j lies at position j·step, the last at len.
  int32_t PositionOf(int32_t stop) const { return stop < last_ ? stop * step_ : len_; }
  // The current stop's place moved to the block's start, and the places of the stops after it
  // worked out behind it.
  void Refill() {
    block_[0] = *here_;
    const int32_t count = std::min(kBlock, last_ - stop_);
    for (int32_t k = 1; k <= count; ++k) block_[k] = curve_.PlaceAt(PositionOf(stop_ + k));
    here_ = block_;
    end_ = block_ + 1 + count;
  }

  const CubicWalk& curve_;
  int32_t step_, len_, last_;
  int32_t stop_ = 0;
  CubicWalk::XYLanes block_[kBlock + 1];
  // The current stop's place in the block, and the end of the places worked out after it.
  const CubicWalk::XYLanes* here_ = block_;
  const CubicWalk::XYLanes* end_ = block_ + 1;
};

}  // namespace

int32_t CubicAt(int32_t p0, int32_t c1, int32_t c2, int32_t p3, int32_t m, int32_t len) {
  if (len == 0) return p0;
  return Evaluate(CoefficientsOf(p0, c1, c2, p3), m, len);
}

namespace {

// The measurement, given up once the sum so far and four times the largest deviation so far
// reach `bound` or the largest so far passes `worstBound`; answers whether it went on to the end
// and the sum stayed below the bound.
bool MeasureUpTo(SampleFitContext& cx, int32_t bound, int32_t worstBound) {
  const int a = cx.start, b = cx.end;
  const int32_t len = cx.chordLength;
  const bool tangent = cx.params.tangentFit != 0;
  SampleVector p0 = VectorOf(cx.at(a)), p3 = VectorOf(cx.at(b));
  cx.worstDeviation = 0;
  cx.worstIndex = static_cast<int16_t>(a);
  cx.deviationSum = 0;
  if (len == 0) return 0 < bound;
  if (tangent) {
    cx.c1 = OffsetAlong(cx.t0, cx.h1, p0);
    cx.c2 = OffsetAlong(cx.t1, cx.h2, p3);
  }
  const int32_t step = cx.unit < 2 ? 1 : cx.unit / 2;
  const bool ties = cx.unit >= 2;
  const CubicWalk curve(p0, cx.c1, cx.c2, p3, len);
  NearestWalk walk(curve, step, len);
  const int n = SampleSpan(cx, a, b);
  int32_t pos = 0;
  int i = a;
  for (int k = 0; k <= n; ++k) {
    if (k > 0) i = SampleNext(cx, i);
    SampleVector pt = VectorOf(cx.at(i));
    int32_t dev;
    if (tangent) {
      if (k > 0) {
        pos += PointDistance(cx.at(SamplePrev(cx, i)), cx.at(i));
        if (pos > INT16_MAX) pos = len;
      }
      dev = static_cast<int32_t>(RootOf(SquaredDistance(curve.PlaceAt(std::min(pos, len)), pt)));
    } else {
      dev = ties ? walk.Nearest<true>(pt) : walk.Nearest<false>(pt);
    }
    cx.deviationSum += dev;
    if (dev > cx.worstDeviation) {
      cx.worstDeviation = Clamp16(dev);
      cx.worstIndex = static_cast<int16_t>(i);
      if (cx.worstDeviation > worstBound) return false;
      if (cx.worstDeviation > cx.hardLimit) break;
    }
    // The finished sum adds four times the largest deviation, which never falls below the
    // largest so far, to a sum that only grows.
    if (cx.deviationSum + 4 * int64_t{cx.worstDeviation} >= bound) return false;
  }
  if (!tangent) pos = walk.Position();
  int32_t g = std::abs(len - pos);
  int fallback = SampleMid(cx, a, b);
  if (!tangent) {
    int best = -1, bestAngle = -1;
    int from = (n + 3) / 6, to = 5 * n / 6;
    int j = from <= to ? (a + from) % cx.count : 0;
    for (int k = from; k <= to; ++k, j = j + 1 < cx.count ? j + 1 : 0) {
      if (cx.at(j).angle > bestAngle) {
        bestAngle = cx.at(j).angle;
        best = j;
      }
    }
    if (best >= 0 && best != a && best != b) fallback = best;
  }
  if (g > cx.unit) {
    cx.worstIndex = static_cast<int16_t>(fallback);
  } else {
    g = 0;
    if (!tangent && cx.at(cx.worstIndex).angle + 10 < cx.at(fallback).angle)
      cx.worstIndex = static_cast<int16_t>(fallback);
  }
  cx.worstDeviation = Clamp16(int32_t{cx.worstDeviation} + g);
  cx.deviationSum += g + 4 * int32_t{cx.worstDeviation};
  return cx.deviationSum < bound;
}

}  // namespace

void MeasureFitError(SampleFitContext& cx) {
  MeasureUpTo(cx, INT32_MAX, INT32_MAX);
}

bool MeasureFitErrorBelow(SampleFitContext& cx, int32_t bound) {
  return MeasureUpTo(cx, bound, INT32_MAX);
}

bool MeasureFitErrorWithin(SampleFitContext& cx, int32_t worstBound) {
  return MeasureUpTo(cx, INT32_MAX, worstBound);
}
