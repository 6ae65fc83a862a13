#include "geometry/fitting/fit_measure.h"

#include <algorithm>
#include <cstdlib>

#include "geometry/fitting/sample_sequence.h"

namespace {

int16_t Clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

int64_t ISqrt64(int64_t n) {
  if (n <= 0) return 0;
  int64_t r = static_cast<int64_t>(__builtin_sqrt(static_cast<double>(n)));
  while (r * r > n) --r;
  while ((r + 1) * (r + 1) <= n) ++r;
  return r;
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
    int64_t cr = abx * acy - aby * acx;
    // cr² / len2 without overflow for 16-bit inputs: cr fits 33 bits, so work in long double.
    return static_cast<int64_t>(static_cast<long double>(cr) * cr / len2);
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

int32_t CubicAt(int32_t p0, int32_t c1, int32_t c2, int32_t p3, int32_t m, int32_t len) {
  int64_t b = 3 * (int64_t{c1} - p0);
  int64_t c = 3 * (int64_t{c2} - c1) - b;
  int64_t d = p3 - c - b - p0;
  if (len == 0) return p0;
  int64_t v = d * m / len + c;
  v = v * m / len + b;
  v = v * m / len + p0;
  return static_cast<int32_t>(v);
}

namespace {

int32_t DistanceAt(const SampleFitContext& cx, SampleVector p0, SampleVector p3, SampleVector pt,
                   int32_t m, int32_t len) {
  int32_t x = CubicAt(p0.x, cx.c1.x, cx.c2.x, p3.x, m, len);
  int32_t y = CubicAt(p0.y, cx.c1.y, cx.c2.y, p3.y, m, len);
  return ExactLength(x - pt.x, y - pt.y);
}

}  // namespace

void MeasureFitError(SampleFitContext& cx) {
  const int a = cx.start, b = cx.end;
  const int32_t len = cx.chordLength;
  const bool tangent = cx.params.tangentFit != 0;
  SampleVector p0 = VectorOf(cx.at(a)), p3 = VectorOf(cx.at(b));
  cx.worstDeviation = 0;
  cx.worstIndex = static_cast<int16_t>(a);
  cx.deviationSum = 0;
  if (len == 0) return;
  if (tangent) {
    cx.c1 = OffsetAlong(cx.t0, cx.h1, p0);
    cx.c2 = OffsetAlong(cx.t1, cx.h2, p3);
  }
  const int32_t step = cx.unit < 2 ? 1 : cx.unit / 2;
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
      dev = DistanceAt(cx, p0, p3, pt, std::min(pos, len), len);
    } else {
      dev = DistanceAt(cx, p0, p3, pt, pos, len);
      while (pos < len) {
        int32_t np = std::min(pos + step, len);
        int32_t nd = DistanceAt(cx, p0, p3, pt, np, len);
        if (nd < dev || (cx.unit >= 2 && nd == dev)) {
          pos = np;
          dev = nd;
        } else {
          break;
        }
      }
    }
    cx.deviationSum += dev;
    if (dev > cx.worstDeviation) {
      cx.worstDeviation = Clamp16(dev);
      cx.worstIndex = static_cast<int16_t>(i);
      if (cx.worstDeviation > cx.hardLimit) break;
    }
  }
  int32_t g = std::abs(len - pos);
  int fallback = SampleMid(cx, a, b);
  if (!tangent) {
    int best = -1, bestAngle = -1;
    int from = (n + 3) / 6, to = 5 * n / 6;
    for (int k = from; k <= to; ++k) {
      int j = (a + k) % cx.count;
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
}
