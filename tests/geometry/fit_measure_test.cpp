#include "geometry/fitting/fit_measure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "geometry/fitting/length_divisor.h"
#include "geometry/fitting/sample_sequence.h"

namespace {

// The length is the floor of the root exactly: r² ≤ x² + y² < (r + 1)², checked in 128 bits,
// for sums either side of perfect squares and just short of the next one, from small ones to
// past 2^52, where the root of a double no longer truncates to the floor by itself, and up to
// the largest 32-bit sides.
TEST(FitMeasure, ExactLengthIsTheFloorOfTheRoot) {
  const int32_t sides[] = {
      0,     1,        2,        3,        7,        255,      4095,    46340,         46341,
      65535, 94906265, 94906266, 67108863, 67108864, 67108865, 1 << 30, INT32_MAX - 1, INT32_MAX};
  for (int32_t x : sides) {
    // The largest y with x² + y² below (x + 1)²: the sum just short of the next square.
    int32_t shy = 0;
    while (int64_t{shy + 1} * (shy + 1) <= 2 * int64_t{x}) ++shy;
    for (int32_t y : {0, 1, 2, 3, shy}) {
      for (int32_t dx : {-1, 0}) {
        const int32_t sx = x + dx < 0 ? 0 : x + dx;
        const __int128 n = __int128{sx} * sx + __int128{y} * y;
        const __int128 r = ExactLength(sx, y);
        EXPECT_TRUE(r * r <= n && n < (r + 1) * (r + 1))
            << sx << "," << y << " gave " << int64_t(r);
      }
    }
  }
  // Every sum of two small squares, across the sums whose roots are looked up and past them.
  for (int32_t x = 0; x < 48; ++x) {
    for (int32_t y = 0; y < 48; ++y) {
      const int64_t n = int64_t{x} * x + int64_t{y} * y, r = ExactLength(x, y);
      EXPECT_TRUE(r * r <= n && n < (r + 1) * (r + 1)) << x << "," << y << " gave " << r;
    }
  }
  // (2j²)² + (2j)² is one short of (2j² + 1)²: past 2^53 the sum rounds up to that square as a
  // double, whose root is then a whole number too large.
  for (int64_t j : {1, 100, 5000, 6000, 20000, 32000}) {
    const int32_t x = int32_t(2 * j * j), y = int32_t(2 * j);
    EXPECT_EQ(ExactLength(x, y), x) << j;
    EXPECT_EQ(ExactLength(y, x), x) << j;
  }
}

// Division through the raised reciprocal truncates exactly as the hardware division does: at
// and beside whole multiples of the divisor (where a reciprocal short of 1 / d would fall just
// below the quotient), on both sides of zero, up to the largest numerators it takes, and at
// random over the range the cubic walk asks of it.
TEST(FitMeasure, LengthDivisorTruncatesAsDivisionDoes) {
  const int32_t divisors[] = {1, 2, 3, 5, 7, 8, 10, 49, 100, 125, 1000, 4095, 4097, 32767, 65536, 1000003, INT32_MAX};
  const int64_t largest = (int64_t{1} << 49) - 1;
  for (int32_t d : divisors) {
    const LengthDivisor divisor(d);
    for (int64_t k : {int64_t{0}, int64_t{1}, int64_t{2}, int64_t{3}, int64_t{999}, int64_t{1} << 20,
                      int64_t{1} << 30, (int64_t{1} << 40) + 7, largest / d - 1, largest / d}) {
      if (k > largest / d) continue;
      for (int64_t off : {-1, 0, 1}) {
        for (int64_t sign : {-1, 1}) {
          const int64_t n = sign * (k * d + off);
          if (n > largest || n < -largest) continue;
          EXPECT_EQ(divisor.Divide(n), n / d) << n << " / " << d;
        }
      }
    }
  }
  std::mt19937_64 random(85);
  std::uniform_int_distribution<int32_t> lengths(1, 32767);
  std::uniform_int_distribution<int64_t> numerators(-(int64_t{1} << 37), int64_t{1} << 37);
  for (int i = 0; i < 200000; ++i) {
    const int32_t d = lengths(random);
    const int64_t n = numerators(random);
    ASSERT_EQ(LengthDivisor(d).Divide(n), n / d) << n << " / " << d;
  }
  // Two lanes at once, for numerators whose quotients fit 32 bits: each lane as alone, at
  // whole multiples and beside them, with the lanes' signs apart.
  for (int i = 0; i < 200000; ++i) {
    const int32_t d = lengths(random);
    const int64_t k = numerators(random) % (int64_t{1} << 30), off = i % 3 - 1;
    const int64_t n0 = k * d + off, n1 = -(k / 3) * d - off;
    const LengthDivisor::Pair q = LengthDivisor(d).Divide(LengthDivisor::Pair{double(n0), double(n1)});
    ASSERT_EQ(int64_t(q[0]), n0 / d) << n0 << " / " << d;
    ASSERT_EQ(int64_t(q[1]), n1 / d) << n1 << " / " << d;
  }
}

// The squared distance from the segment's inside truncates as the quotient cr² / |ab|² in long
// double does, both where that is worked out with whole numbers (small crosses and quotients)
// and where it is not: random points over the whole 16-bit plane and near the origin, and the
// plane's extreme corners, whose crosses pass 2^31 and whose quotients pass 2^30.
TEST(FitMeasure, SegmentDistanceTruncatesAsTheLongDoubleQuotient) {
  auto reference = [](SampleVector a, SampleVector b, SampleVector c) -> int64_t {
    const int64_t abx = int64_t{b.x} - a.x, aby = int64_t{b.y} - a.y;
    const int64_t acx = int64_t{c.x} - a.x, acy = int64_t{c.y} - a.y;
    const int64_t dot = acx * abx + acy * aby, len2 = abx * abx + aby * aby;
    if (dot > 0 && dot < len2) {
      const int64_t cr = abx * acy - aby * acx;
      return static_cast<int64_t>(static_cast<long double>(cr) * cr / len2);
    }
    if (dot >= len2 && len2 > 0) return (int64_t{c.x} - b.x) * (c.x - b.x) + (int64_t{c.y} - b.y) * (c.y - b.y);
    return acx * acx + acy * acy;
  };
  const int16_t extremes[] = {INT16_MIN, INT16_MIN + 1, -1, 0, 1, INT16_MAX - 1, INT16_MAX};
  for (int16_t ax : extremes)
    for (int16_t by : extremes)
      for (int16_t cx : extremes)
        for (int16_t cy : extremes) {
          const SampleVector a{ax, INT16_MIN}, b{INT16_MAX, by}, c{cx, cy};
          ASSERT_EQ(SegmentDistanceSquared(a, b, c), reference(a, b, c));
        }
  std::mt19937_64 random(85);
  std::uniform_int_distribution<int> wide(INT16_MIN, INT16_MAX), near(-3000, 3000);
  for (int i = 0; i < 400000; ++i) {
    auto& range = i % 2 ? wide : near;
    const SampleVector a{int16_t(range(random)), int16_t(range(random))}, b{int16_t(range(random)), int16_t(range(random))},
        c{int16_t(range(random)), int16_t(range(random))};
    ASSERT_EQ(SegmentDistanceSquared(a, b, c), reference(a, b, c))
        << a.x << "," << a.y << " " << b.x << "," << b.y << " " << c.x << "," << c.y;
  }
}

// The measure's walk towards each point's nearest place on the segment, followed stop by stop
// with CubicAt and ExactLength: the stops run 0, step, 2·step, ... and end at the chord length,
// and the walk for a point goes on from where the last one stopped while the floored distance
// falls (or, in whole units of 2 or more, does not grow). Noisy points along random segments of
// closed lists, wrapping past the list's end or not, in units of 1 to 16, are measured as the
// walk gives: the deviation sum, the largest deviation and, where the walk ends at the segment's
// end, the point that has it.
TEST(FitMeasure, NearestPlaceWalkFollowsEveryStop) {
  std::mt19937_64 random(85);
  std::uniform_int_distribution<int> place(-4000, 4000), noise(-24, 24), counts(8, 140);
  const int16_t units[] = {1, 2, 3, 8, 16};
  for (int trial = 0; trial < 3000; ++trial) {
    const SampleVector p0{int16_t(place(random)), int16_t(place(random))},
        p3{int16_t(place(random)), int16_t(place(random))};
    const SampleVector c1{int16_t(place(random)), int16_t(place(random))},
        c2{int16_t(place(random)), int16_t(place(random))};
    const int n = counts(random), count = n + 6, a = trial % 2 ? count - 3 : 2, b = (a + n) % count;
    std::vector<SamplePoint> points(static_cast<size_t>(count));
    for (int k = 0; k <= n; ++k) {
      const int32_t x = CubicAt(p0.x, c1.x, c2.x, p3.x, k, n),
                    y = CubicAt(p0.y, c1.y, c2.y, p3.y, k, n);
      const bool end = k == 0 || k == n;
      points[size_t((a + k) % count)] = {int16_t(x + (end ? 0 : noise(random))),
                                         int16_t(y + (end ? 0 : noise(random))), kSamplePlain, 0,
                                         0};
    }
    SampleFitContext cx;
    cx.points = &points;
    cx.count = int16_t(count);
    cx.closed = kSequenceClosed;
    cx.unit = units[trial % 5];
    cx.hardLimit = INT16_MAX;
    cx.start = int16_t(a);
    cx.end = int16_t(b);
    cx.c1 = c1;
    cx.c2 = c2;
    cx.chordLength = StretchChordLength(cx, a, b);
    const int32_t len = cx.chordLength, step = cx.unit < 2 ? 1 : cx.unit / 2;
    const bool ties = cx.unit >= 2;
    auto distance = [&](int32_t m, const SamplePoint& pt) {
      return ExactLength(CubicAt(p0.x, c1.x, c2.x, p3.x, m, len) - pt.x,
                         CubicAt(p0.y, c1.y, c2.y, p3.y, m, len) - pt.y);
    };
    int32_t pos = 0, sum = 0, largest = 0, largestAt = a;
    for (int k = 0; k <= n; ++k) {
      const int i = (a + k) % count;
      int32_t d = distance(pos, points[size_t(i)]);
      while (pos < len) {
        const int32_t next = std::min(pos + step, len), nd = distance(next, points[size_t(i)]);
        if (ties ? nd > d : nd >= d) break;
        pos = next;
        d = nd;
      }
      sum += d;
      if (d > largest) {
        largest = d;
        largestAt = i;
      }
    }
    const int32_t gap = std::abs(len - pos) > cx.unit ? std::abs(len - pos) : 0;
    MeasureFitError(cx);
    ASSERT_EQ(cx.worstDeviation, largest + gap) << trial;
    ASSERT_EQ(cx.deviationSum, sum + gap + 4 * (largest + gap)) << trial;
    if (gap == 0) {
      ASSERT_EQ(cx.worstIndex, largestAt) << trial;
    }
  }
}

}  // namespace
