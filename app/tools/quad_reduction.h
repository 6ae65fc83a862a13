// The point reduction applied to quadratic contours before they are laid out for drawing:
// implied on-curve midpoints between two off-curve points and repeated points are dropped.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/numeric/fixed.h"

struct QuadPoint {
  Fixed x = 0;
  Fixed y = 0;
  bool on_curve = true;
  friend bool operator==(const QuadPoint&, const QuadPoint&) = default;
};

struct QuadContour {
  std::vector<QuadPoint> points;
  bool closed = true;  // a closed contour repeats its start point last
};

// Reduces every contour in place; answers the number of points removed.
int32_t QuadPathListReducePoints(std::vector<QuadContour>& contours);
