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

// The tangents of the 45 half degrees from 0.5 to 44.5, the boundaries between the whole
// degrees a direction within 45 degrees of the x axis rounds to, followed by infinities that no
// slope passes: a search over the 64 entries needs no bound.
constexpr int kHalfDegrees = 45;
constexpr int kSearched = 64;
const std::array<double, kSearched> kHalfDegreeTangents = [] {
  std::array<double, kSearched> t{};
  for (int k = 0; k < kSearched; ++k)
    t[static_cast<size_t>(k)] =
        k < kHalfDegrees ? std::tan((k + 0.5) * 3.14159265358979323846 / 180.0) : INFINITY;
  return t;
}();

// Whole sides up to 2^15 are compared by their slopes instead.
constexpr int32_t kComparedSide = 32768;

// The whole degrees, 0 to 45, that the direction of (a, b) rounds to, 0 <= b <= a, 0 < a: the
// count of half-degree boundaries the slope b / a lies above, found by halving the range. The
// tangent of a half degree is irrational, so no whole slope lies on one, and with sides below
// 2^15 none lies near enough for the rounded product a·tan to put it on the wrong side: every
// such slope is answered as by the arc tangent.
int RoundedDegreesWithin45(int32_t a, int32_t b) {
  const double along = a, across = b;
  int below = 0;
  for (int step = kSearched / 2; step > 0; step /= 2)
    below += across > along * kHalfDegreeTangents[static_cast<size_t>(below + step - 1)] ? step : 0;
  return below;
}

}  // namespace

int DirectionDegrees(int32_t x, int32_t y) {
  if (x == 0 && y == 0) return 0;
  const int32_t ax = std::abs(x), ay = std::abs(y);
  if (ax > kComparedSide || ay > kComparedSide) return DirectionDegreesByAngle(x, y);
  // The direction in the first quadrant, from the octant either side of 45 degrees, then
  // mirrored into the vector's own quadrant: a rounded direction mirrors with it, none lying
  // on a half degree.
  const bool steep = ay > ax;
  const int within = steep ? RoundedDegreesWithin45(ay, ax) : RoundedDegreesWithin45(ax, ay);
  int d = steep ? 90 - within : within;
  if (x < 0) d = 180 - d;
  if (y < 0) d = 360 - d;
  return d == 360 ? 0 : d;
}
