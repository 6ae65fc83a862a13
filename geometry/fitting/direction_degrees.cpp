#include <array>
#include <cmath>
#include <cstdlib>

#include "geometry/fitting/sample_sequence.h"

namespace {

// The direction by the arc tangent, rounded to the nearest degree; vectors past the reach of
// the comparisons below take this road.
int DirectionDegreesByAngle(int32_t x, int32_t y) {
  int d = static_cast<int>(std::lround(std::atan2(static_cast<double>(y), static_cast<double>(x)) *
                                       180.0 / 3.14159265358979323846));
  return ((d % 360) + 360) % 360;
}

// A slope from 0 to 1 falls in one of 64 equal buckets, each spanning less than a degree of
// direction: at most one of the half degrees from 0.5 to 44.5, the boundaries between the whole
// degrees a direction within 45 degrees of the x axis rounds to, lies inside a bucket. The
// tangents of those boundaries are held one place on, after minus infinity, which every slope
// lies above, and before infinity, which none does.
constexpr int kHalfDegrees = 45;
constexpr int kBuckets = 64;
struct SlopeTable {
  std::array<double, kHalfDegrees + 2> boundary;      // entry k + 1: the tangent of k + 0.5 degrees
  std::array<uint8_t, kBuckets + 1> boundariesBelow;  // by bucket: the boundaries below its start
};
const SlopeTable kSlopes = [] {
  SlopeTable t{};
  t.boundary[0] = -INFINITY;
  for (int k = 0; k < kHalfDegrees; ++k)
    t.boundary[static_cast<size_t>(k + 1)] = std::tan((k + 0.5) * 3.14159265358979323846 / 180.0);
  t.boundary[kHalfDegrees + 1] = INFINITY;
  for (int i = 0; i <= kBuckets; ++i) {
    int below = 0;
    while (below < kHalfDegrees &&
           t.boundary[static_cast<size_t>(below + 1)] < double(i) / kBuckets)
      ++below;
    t.boundariesBelow[static_cast<size_t>(i)] = static_cast<uint8_t>(below);
  }
  return t;
}();

// Whole sides up to 2^15 are compared by their slopes instead.
constexpr int32_t kComparedSide = 32768;

// The whole degrees, 0 to 45, that the direction of (a, b) rounds to, 0 <= b <= a, 0 < a: the
// count of half-degree boundaries the slope b / a lies above. Its bucket's count is off by at
// most one (the slope may lie above the boundary inside the bucket, or, rounded into the next
// bucket, below the one at that bucket's start), which one comparison either way settles. The
// tangent of a half degree is irrational, so no whole slope lies on one, and with sides within
// 2^15 none lies near enough for the rounded product a·tan to put it on the wrong side: every
// such slope is answered as by the arc tangent (checked for every pair of sides).
int RoundedDegreesWithin45(int32_t a, int32_t b) {
  const double along = a, across = b;
  int below = kSlopes.boundariesBelow[static_cast<size_t>(across / along * kBuckets)];
  below += across > along * kSlopes.boundary[static_cast<size_t>(below + 1)];
  below -= !(across > along * kSlopes.boundary[static_cast<size_t>(below)]);
  return below;
}

// The direction of a nonzero vector: by its slope within the octant either side of 45
// degrees, mirrored into the vector's own quadrant (a rounded direction mirrors with it, none
// lying on a half degree), or by the arc tangent past the sides the slopes are checked for.
int WorkedOutDegrees(int32_t x, int32_t y) {
  const int32_t ax = std::abs(x), ay = std::abs(y);
  if (ax > kComparedSide || ay > kComparedSide) return DirectionDegreesByAngle(x, y);
  const bool steep = ay > ax;
  const int within = steep ? RoundedDegreesWithin45(ay, ax) : RoundedDegreesWithin45(ax, ay);
  int d = steep ? 90 - within : within;
  if (x < 0) d = 180 - d;
  if (y < 0) d = 360 - d;
  return d == 360 ? 0 : d;
}

// The directions worked out last, by their vectors. The tangents of a traced boundary are sums
// of a few pixel steps, so the same few hundred vectors come back again and again, and a look
// in the cache is quicker than the division and comparisons. The zero vector never enters, so
// a cleared entry matches no vector asked for.
struct DirectionEntry {
  int32_t x = 0, y = 0;
  int32_t degrees = 0;
};
constexpr uint32_t kDirectionSlots = 1024;
thread_local DirectionEntry directionCache[kDirectionSlots];

}  // namespace

int DirectionDegrees(int32_t x, int32_t y) {
  if (x == 0 && y == 0) return 0;
  const uint32_t slot =
      ((static_cast<uint32_t>(x) * 0x9E3779B1u) ^ (static_cast<uint32_t>(y) * 0x85EBCA77u)) >> 22;
  DirectionEntry& e = directionCache[slot];
  if (e.x != x || e.y != y) e = {x, y, WorkedOutDegrees(x, y)};
  return e.degrees;
}
