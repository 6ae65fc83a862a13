// The straight line that best fits a handful of walked pixel centres: their principal axis,
// through their mean, with the farthest any of them lies from it.
#pragma once

#include <cstddef>

namespace bitmaps {

struct EdgePoint {
  double x = 0, y = 0;
};

struct EdgeLine {
  EdgePoint through;     // the points' mean
  EdgePoint direction;   // a unit vector, from the last point towards the first
  double farthest = 0;   // the greatest distance of a point from the line
};

// The line through `count` points (at least two, not all at one place).
EdgeLine FitEdgeLine(const EdgePoint* points, size_t count);

// Where two lines cross, or false when they run parallel.
bool CrossLines(const EdgeLine& a, const EdgeLine& b, EdgePoint& at);

}  // namespace bitmaps
