// Cutting segments into parameter intervals: at their crossings with a line (on the
// flattened polyline, mapped back to curve parameters through the vertices' steps) and,
// for cubics, at their horizontal and vertical extremes.
#include "fontlib/outline/segments.h"

namespace fontlib {

namespace {

int64_t DistanceSquared64(const POINT& a, const POINT& b) {
  int64_t dx = int64_t(a.x) - b.x, dy = int64_t(a.y) - b.y;
  return dx * dx + dy * dy;
}

// Cuts a segment into parameter intervals at its crossings with `line`, walking the
// segment's flattened polyline. `parameterAt(a, b, total, piece, x)` answers the segment's
// parameter for the crossing x on the piece from vertex a to vertex b (steps out of `total`).
// A segment whose control box misses the line's box is one interval. Answers 1 when the line
// crosses the polyline, else 0.
template <class Segment, class ParameterAt>
int BreakAtCrossings(const Segment& segment, BREAKPROC proc, const VECTOR& line, int maxSteps,
                     ParameterAt parameterAt) {
  if (segment.ControlBox().Intersection(line.Box()).IsEmpty()) {
    proc(0, 1);
    return 0;
  }
  STEPPOINT records[kFlattenRecords];
  records[0].point = segment.p0;
  records[0].step = 0;
  int n = segment.Flatten(records + 1, maxSteps);
  double total = n > 0 ? records[n].step : 1;
  double prev = 0;
  int crossed = 0;
  for (int i = 1; i <= n; ++i) {
    VECTOR piece(records[i - 1].point, records[i].point);
    DPOINT x;
    if (!piece.Intersect(line, &x, nullptr)) continue;
    crossed = 1;
    double t = parameterAt(records[i - 1], records[i], total, piece, x);
    // A crossing on a polyline vertex is met by both pieces around it: cut there once.
    if (t <= prev) continue;
    proc(prev, t);
    prev = t;
  }
  if (prev < 1) proc(prev, 1);
  return crossed;
}

}  // namespace

int CURVE::BreakAtLine(BREAKPROC proc, const VECTOR& line, int maxSteps) const {
  // The crossing's parameter, narrowed by halving between the vertices' steps until a point of
  // the curve lands on the crossing's grid point.
  auto parameterAt = [this](const STEPPOINT& a, const STEPPOINT& b, double total, const VECTOR&,
                            const DPOINT& x) {
    POINT q = POINT::FromDouble(x);
    double ta = a.step / total, tb = b.step / total;
    POINT pa = a.point, pb = b.point;
    int64_t da = DistanceSquared64(q, pa), db = DistanceSquared64(q, pb);
    for (int round = 0; round < 10 && (da < db ? da : db) > 0; ++round) {
      double tm = ta + (tb - ta) / 2;
      if (da < db) {
        tb = tm;
        pb = GridPointAt(tm);
        db = DistanceSquared64(q, pb);
      } else {
        ta = tm;
        pa = GridPointAt(tm);
        da = DistanceSquared64(q, pa);
      }
    }
    return (ta + tb) / 2;
  };
  return BreakAtCrossings(*this, proc, line, maxSteps, parameterAt);
}

int SHORTSPLINE::BreakAtLine(BREAKPROC proc, const VECTOR& line, int maxSteps) const {
  // The crossing's place along the piece, carried over to the steps between its vertices.
  auto parameterAt = [](const STEPPOINT& a, const STEPPOINT& b, double total, const VECTOR& piece,
                        const DPOINT& x) {
    double s0 = a.step, s1 = b.step;
    return (s0 + (s1 - s0) * piece.RelativePosition(x)) / total;
  };
  // A spline's points are kept at twice the outline's scale: the line is doubled to meet them.
  VECTOR doubled(line.p0.Scale(2), line.p1.Scale(2));
  return BreakAtCrossings(*this, proc, doubled, maxSteps, parameterAt);
}

void CURVE::BreakAtExtremes(BREAKPROC proc, int flags) const {
  double roots[4];
  int count = 0;
  for (int axis = 0; axis < 2; ++axis) {
    if (!(flags & (1 << axis))) continue;
    auto c = [axis](const POINT& p) { return static_cast<double>(axis == 0 ? p.x : p.y); };
    double a = c(p3) - 3 * c(p2) + 3 * c(p1) - c(p0);
    double b = (c(p2) - c(p1)) - (c(p1) - c(p0));
    double k = c(p1) - c(p0);
    double found[2];
    int n = QuadraticRootsInUnitInterval(a, 2 * b, k, found);
    for (int r = 0; r < n; ++r) roots[count++] = found[r];
  }
  if (count == 0) {
    proc(0, 1);
    return;
  }
  for (int i = 1; i < count; ++i) {
    double v = roots[i];
    int j = i;
    for (; j > 0 && roots[j - 1] > v; --j) roots[j] = roots[j - 1];
    roots[j] = v;
  }
  while (count > 0 && GridPointAt(roots[count - 1]).IsEqual(p3)) --count;

  const bool merge = (flags & 0x1000) != 0;
  auto rootOr1 = [&](int k) { return k < count ? roots[k] : 1.0; };
  POINT r = p0;
  double prev = 0;
  for (int k = 0; k <= count; ++k) {
    double t = rootOr1(k);
    POINT s = GridPointAt(t);
    if (s.IsEqual(r)) continue;
    if (merge && t < 1) {
      if (DistanceSquared64(r, s) < 800) continue;
      double next = rootOr1(k + 1);
      POINT u = GridPointAt(next);
      while (k < count && DistanceSquared64(s, u) < 800) {
        s = u;
        t = next;
        ++k;
        next = rootOr1(k + 1);
        u = GridPointAt(next);
      }
    }
    proc(prev, t);
    r = s;
    prev = t;
  }
}

}  // namespace fontlib
