// The straight line that best fits a handful of walked pixel centres: their principal axis,
// through their mean, with the farthest any of them lies from it.
#pragma once

#include <cmath>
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

// The line through `count` points (at least two, not all at one place). Where no line at all
// keeps every point within `mostOff`, the line is not worked out: its direction is left zero
// and `farthest` is a distance above `mostOff` that some point lies from any line (not
// necessarily the greatest).
EdgeLine FitEdgeLine(const EdgePoint* points, size_t count, double mostOff = INFINITY);

// Where two lines cross, or false when they run parallel.
bool CrossLines(const EdgeLine& a, const EdgeLine& b, EdgePoint& at);

}  // namespace bitmaps
