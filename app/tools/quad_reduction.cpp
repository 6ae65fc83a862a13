/*
 * Removes redundant points from quadratic contours in place and counts them. Each contour goes
 * through three passes in turn: flat on-curve points between off-curve ones, triple points, then
 * doubled points on straight runs. Indexes wrap around, so a contour's ends are tested as
 * neighbours.
 */
#include "app/tools/quad_reduction.h"

#include "model/paths/segment_predicates.h"

namespace {

// The second remainder handles negative indexes: -1 with 5 points gives -1, then 4. The count must
// not be zero, which the loops' size tests ensure.
int32_t Wrapped(int32_t k, int32_t n) { return ((k % n) + n) % n; }

FixedPoint At(const std::vector<QuadPoint>& p, int32_t k) {
  const QuadPoint& q = p[Wrapped(k, static_cast<int32_t>(p.size()))];
  return {q.x, q.y};
}
bool OnCurve(const std::vector<QuadPoint>& p, int32_t k) {
  return p[Wrapped(k, static_cast<int32_t>(p.size()))].on_curve;
}
void Delete(std::vector<QuadPoint>& p, int32_t k) {
  p.erase(p.begin() + Wrapped(k, static_cast<int32_t>(p.size())));
}

int32_t ReduceContour(QuadContour& contour) {
  std::vector<QuadPoint>& p = contour.points;
  int32_t removed = 0;
  // The repeated start point would otherwise appear as a duplicate neighbour once indexes wrap. It
  // is not counted as removed.
  if (contour.closed && !p.empty()) p.pop_back();
  auto n = [&] { return static_cast<int32_t>(p.size()); };

  // Implied on-curve points between two off-curve points on one line.
  for (int32_t k = -1; k < n() && n() > 2; ++k) {
    if (OnCurve(p, k + 1) && !OnCurve(p, k) && !OnCurve(p, k + 2) &&
        TripleIsFlat(At(p, k), At(p, k + 1), At(p, k + 2))) {
      Delete(p, k + 1);
      ++removed;
    }
  }
  // Three points at one place keep the first two.
  for (int32_t k = -1; k < n() && n() > 2;) {
    if (At(p, k) == At(p, k + 1) && At(p, k + 1) == At(p, k + 2)) {
      Delete(p, k + 2);
      ++removed;
      if (removed + 1 >= n() - 1) break;
      // k stays put because the next point has moved into the deleted place and may be another
      // repeat.
      continue;
    }
    ++k;
  }
  // A doubled point on a straight run.
  for (int32_t k = 0; k < n() && n() > 3; ++k) {
    if (At(p, k + 1) == At(p, k + 2) && TripleIsFlat(At(p, k), At(p, k + 2), At(p, k + 3))) {
      Delete(p, k + 2);
      ++removed;
    }
  }
  return removed;
}

}  // namespace

int32_t QuadPathListReducePoints(std::vector<QuadContour>& contours) {
  int32_t removed = 0;
  for (QuadContour& c : contours) removed += ReduceContour(c);
  return removed;
}
