#include "model/bitmaps/edge_line.h"

#include <algorithm>
#include <cmath>

namespace bitmaps {

namespace {

// The sum of the points' squared distances from a line through their mean is least along the
// principal axis, where it is the scatter's smaller eigenvalue; spread evenly over the points
// it gives the root mean square distance from that line, and from every other line at least as
// much, and the farthest point lies at least that far. A line is given up only with the root
// above the limit by a part in a million: far more than the few units in the last place by which
// the sums, the eigenvalue and the fitted line's distances are rounded (the points lie within a
// few dozen units of each other).
constexpr double kGiveUpMargin = 1 + 1e-6;

}  // namespace

EdgeLine FitEdgeLine(const EdgePoint* points, size_t count, double mostOff) {
  EdgeLine line;
  const EdgePoint* last = points + count;
  EdgePoint& m = line.through;
  for (const EdgePoint* p = points; p != last; ++p) m = {m.x + p->x, m.y + p->y};
  m = {m.x / double(count), m.y / double(count)};
  double cxx = 0, cyy = 0, cxy = 0;
  for (const EdgePoint* p = points; p != last; ++p) {
    cxx += (p->x - m.x) * (p->x - m.x);
    cyy += (p->y - m.y) * (p->y - m.y);
    cxy += (p->x - m.x) * (p->y - m.y);
  }
  if (std::isfinite(mostOff)) {
    const double half = (cxx - cyy) / 2;
    const double least = (cxx + cyy) / 2 - std::sqrt(half * half + cxy * cxy);
    const double limit = mostOff * kGiveUpMargin;
    if (least > double(count) * limit * limit) {
      line.farthest = std::sqrt(least / double(count));
      return line;
    }
  }
  const double angle = 0.5 * std::atan2(2 * cxy, cxx - cyy);
  EdgePoint e{std::cos(angle), std::sin(angle)};
  if (e.x * (points->x - last[-1].x) + e.y * (points->y - last[-1].y) < 0) e = {-e.x, -e.y};
  line.direction = e;
  for (const EdgePoint* p = points; p != last; ++p)
    line.farthest = std::max(line.farthest, std::abs((p->x - m.x) * e.y - (p->y - m.y) * e.x));
  return line;
}

bool CrossLines(const EdgeLine& a, const EdgeLine& b, EdgePoint& at) {
  const EdgePoint &d = a.direction, &e = b.direction;
  const double denominator = d.x * e.y - d.y * e.x;
  if (std::abs(denominator) < 1e-9) return false;
  const double t = ((b.through.x - a.through.x) * e.y - (b.through.y - a.through.y) * e.x) / denominator;
  at = {a.through.x + t * d.x, a.through.y + t * d.y};
  return true;
}

}  // namespace bitmaps
