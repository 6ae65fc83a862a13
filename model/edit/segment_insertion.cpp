/*
 * Adds on-curve points to cubic segments by splitting the curve where it passes nearest to a given
 * spot. PathInsertPointNear picks a segment with PathNearestSegment, turns down spots too close to
 * its ends and leaves the split to PathInsertPointOnSegment. That shortens the two neighbouring
 * handles, stores the neighbours and inserts a triple built by PathTripleMake.
 */
#include "model/edit/segment_insertion.h"

#include <cmath>

#include "model/paths/bezier.h"
#include "model/paths/path_messages.h"
#include "model/paths/point_types.h"
#include "runtime/core/failure.h"

namespace {

constexpr double kHalfUnit = 0x8000;

FixedPoint XY(const PathPoint& p) { return {p.x, p.y}; }
void SetXY(PathPoint& p, FixedPoint v) {
  p.x = v.x;
  p.y = v.y;
}

// With keep_old the kind bit is set when either the flags or the old control has it, so keeping
// can add the bit but not clear it.
PathPoint ControlPoint(FixedPoint at, uint16_t flags, const PathPoint& old, bool keep_old) {
  PathPoint p;
  p.x = at.x;
  p.y = at.y;
  p.flags = flags & kTripleControlKind;
  if (keep_old) p.flags |= old.flags & kTripleControlKind;
  p.type = kPointCubic;
  return p;
}

}  // namespace

uint8_t PathTripleMake(PathTriple& triple, FixedPoint in, FixedPoint on, FixedPoint out,
                       uint16_t flags) {
  const bool keep = (flags & kTripleKeepOldControlKind) != 0;
  triple.in = ControlPoint(in, flags, triple.in, keep);
  triple.out = ControlPoint(out, flags, triple.out, keep);
  triple.on = PathPoint{on.x, on.y, static_cast<uint16_t>((flags & kTriplePointKinds) | kPointSelected),
                        kPointOnCurve, 0};
  if (flags & kTripleCorner) return 2;
  return (flags & kTripleNoInControl) ? 0 : 1;
}

void PathInsertPointOnSegment(ObjRef path, int32_t i, Fixed x, Fixed y, uint16_t flags,
                              bool force, InsertionResult& result) {
  result = InsertionResult{};
  PathTriple t1, t2;
  PathGetTriple(path, i, t1);
  const int32_t j = PathNextConnectedTriple(path, i, 1, &t2);
  if (j < 0) {
    Failure(kErrNotEnoughMemory, 0);
    return;
  }
  const BezierSegment s{XY(t1.on), XY(t1.out), XY(t2.in), XY(t2.on)};
  Fixed t = BezierNearestParam(s, x, y);
  if (t < 0 || t > kFixedOne) {
    if (!force) return;
    t = 0;
  }
  BezierSegment left, right;
  BezierSplit(s, t, left, right);
  // The handles facing the new point shrink with the split: at t = 1/3 an out handle 90 units long
  // becomes 30, and the far in handle keeps two thirds of its length.
  SetXY(t1.out, left.c1);
  if (j == i) t2 = t1;  // a contour of one triple: both ends are the same triple
  SetXY(t2.in, right.c2);
  for (PathPoint* c : {&t1.in, &t1.out, &t2.in, &t2.out}) c->flags &= ~kTripleControlKind;
  if (j == i) {
    t2.out = t1.out;
    PathSetTriple(path, i, t2);
  } else {
    // Both neighbours are stored before the insertion, while i and j still name them.
    PathSetTriple(path, i, t1);
    PathSetTriple(path, j, t2);
  }
  PathTriple fresh{};
  const uint8_t kind = PathTripleMake(fresh, left.c2, left.p3, right.c1, flags & ~kTripleControlKind);
  if (flags & (kTripleNoInControl | kTripleCorner)) SetXY(fresh.in, left.p3);
  const int32_t index = PathInsertTriple(path, i, false, fresh);
  result = {0, static_cast<int16_t>(index), kind, static_cast<uint8_t>((flags >> 9) & 1)};
}

int32_t PathNearestSegment(ObjRef path, Fixed x, Fixed y, Fixed tolerance, FixedPoint* nearest) {
  int32_t found = -1;
  double best = double(tolerance);
  PathTriple t1{}, t2{};
  for (int32_t i = 0, n = PathCountTriples(path); i < n; ++i) {
    PathGetTriple(path, i, t1);
    if (PathNextConnectedTriple(path, i, 1, &t2) < 0) continue;
    const BezierSegment s{XY(t1.on), XY(t1.out), XY(t2.in), XY(t2.on)};
    BezierSegment left{}, right{};
    BezierSplit(s, BezierNearestParam(s, x, y), left, right);
    const double d = std::hypot(double(left.p3.x) - x, double(left.p3.y) - y);
    // The comparison is inclusive, so a distance equal to the tolerance counts, and of two equally
    // near segments the later one wins.
    if (d <= best) {
      best = d;
      found = i;
      if (nearest != nullptr) *nearest = left.p3;
    }
  }
  return found;
}

InsertionResult PathInsertPointNear(ObjRef path, Fixed x, Fixed y, Fixed tolerance, uint16_t flags) {
  InsertionResult result;
  FixedPoint at{};
  const int32_t segment = PathNearestSegment(path, x, y, tolerance, &at);
  if (segment < 0) return result;
  PathTriple t1{}, t2{};
  PathGetTriple(path, segment, t1);
  // The answer needs no check, as PathNearestSegment skips triples without a successor.
  PathNextConnectedTriple(path, segment, 1, &t2);
  for (const PathPoint& end : {t1.on, t2.on}) {
    // Distances are in raw fixed units: 0.3 units from an end is about 19661, below 32768, and is
    // refused, while exactly 0.5 goes on.
    if (std::hypot(double(end.x) - at.x, double(end.y) - at.y) < kHalfUnit) return result;
  }
  PathInsertPointOnSegment(path, segment, x, y, flags, false, result);
  return result;
}
