/*
 * Reshapes outlines ahead of their conversion to TrueType: it adds points where curves turn in x
 * or y, straightens flat segments, merges neighbouring segments that one curve can replace, and
 * drops paths left empty. The work is done by visitors that a path walk calls for each segment;
 * they edit the walk's record and say through its write-back and delete fields what the walk
 * should apply. Extremes have to be added before simplifying, which then keeps them. When only
 * some points are selected, the paths holding them are chosen first and deselected once their
 * extremes are in.
 */
#include "model/truetype/outline_preparation.h"

#include <cstdlib>
#include <vector>

#include "geometry/engine/bez_cleanup.h"
#include "geometry/engine/bez_path.h"
#include "model/paths/bezier.h"
#include "model/paths/comp_path.h"
#include "model/paths/fixed_geometry.h"
#include "model/paths/path_messages.h"
#include "model/paths/segment_predicates.h"
#include "runtime/collections/arrays.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/atom.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/em_units.h"

namespace {

// With 0x10000 as one, the bounds admit t from 2048 / 65536 = 0.03125 up to 0.96875, which keeps
// new points away from both ends of a segment.
constexpr Fixed kExtremeLowestParam = 2047;
constexpr Fixed kExtremeHighestParam = 0xF800;
constexpr Fixed kOvershoot = 0x13000;  // 1.1875

FixedPoint PointXY(const PathPoint& p) {
  return {p.x, p.y};
}
void SetXY(PathPoint& p, FixedPoint v) {
  p.x = v.x;
  p.y = v.y;
}
bool SameXY(const PathPoint& a, const PathPoint& b) { return a.x == b.x && a.y == b.y; }

int Sign(Fixed v) { return (v > 0) - (v < 0); }

// The sum is taken in 64 bits, since two large coordinates of the same sign would overflow 32.
Fixed Midpoint(Fixed a, Fixed b) { return static_cast<Fixed>((int64_t{a} + b) / 2); }

bool IsComposite(ObjRef path) { return IsKindOf(path, kClassCompPath); }
bool IsComponentOrComposite(ObjRef path) { return IsKindOf(path, kClassGenericCompPath); }

// The simple paths of a composite (nested composites walked through, components passed
// over), or the path itself.
void CollectSimplePaths(ObjRef path, std::vector<ObjRef>& out) {
  if (IsComposite(path)) {
    const ObjRef list = CompPathList(path);
    for (int32_t i = 0; i < MListSize(list); ++i)
      if (const ObjRef member = MListAt(list, i)) CollectSimplePaths(member, out);
    return;
  }
  if (!IsComponentOrComposite(path) && RespondsTo(path, kMsgPathCountTriples)) out.push_back(path);
}

bool CountSelected(TripleWalkRecord& r, void* data) {
  if (r.triple.on.flags & kPointSelected) ++*static_cast<int32_t*>(data);
  return false;
}

bool TripleSetSelected(TripleWalkRecord& r, void* data) {
  const bool select = *static_cast<const bool*>(data);
  const uint16_t flags = select ? (r.triple.on.flags | kPointSelected)
                                : (r.triple.on.flags & ~kPointSelected);
  // The triple is reported as changed only when its flag really flips.
  if (flags != r.triple.on.flags) {
    r.triple.on.flags = flags;
    r.changed = 1;
  }
  return false;
}

void DeselectAll(ObjRef path) {
  bool select = false;
  PathTripleForAll(path, TripleSetSelected, &select);
}

// The paths an operation acts on: all, or those with a selected on-curve point.
std::vector<ObjRef> PathsToProcess(ObjRef path, bool all_points) {
  // The choice is complete before the first path is edited, so deselecting one path later cannot
  // alter which others are processed.
  std::vector<ObjRef> paths, chosen;
  CollectSimplePaths(path, paths);
  for (ObjRef p : paths) {
    int32_t selected = 0;
    if (!all_points) PathTripleForAll(p, CountSelected, &selected);
    if (all_points || selected > 0) chosen.push_back(p);
  }
  return chosen;
}

void AddRootExtremes(SegmentWalkRecord& r, ObjRef list, const BezierSegment& s, const BezierPoly& poly,
                     Fixed a, Fixed b, Fixed c, Fixed unit) {
  Fixed roots[2] = {0, 0};
  // For a curve a·t³ + b·t² + c·t + d the slope is 3a·t² + 2b·t + c, and its roots are the places
  // where the curve turns along this axis. No roots means the loop is skipped.
  const int16_t n = SolveQuadratic(WrapMul(a, 3), WrapMul(b, 2), c, roots[0], roots[1]);
  for (int k = n - 1; k >= 0; --k) {
    const Fixed t = roots[k];
    if (t <= kExtremeLowestParam || t > kExtremeHighestParam) continue;
    FixedPoint e;
    PolyPointAt(poly, t, e);
    const Fixed dx = std::min(WrapAbs(WrapSub(e.x, s.p0.x)), WrapAbs(WrapSub(e.x, s.p3.x)));
    const Fixed dy = std::min(WrapAbs(WrapSub(e.y, s.p0.y)), WrapAbs(WrapSub(e.y, s.p3.y)));
    // The point must lie more than one unit from both ends in x and also in y. With ends (0, 0)
    // and (100, 0), a turn at (50, 40) gives dx 50 and dy 40 and is kept if the unit is below 40.
    if (unit < std::min(dx, dy)) AddInsertPoint(list, r.current_index, t, e);
  }
}

bool SegmentExtremesVisitor(SegmentWalkRecord& r, void* data) {
  if (r.next_index == -1) return false;
  const ObjRef list = *static_cast<ObjRef*>(data);
  const Fixed unit = InternalToFontUnits(kFixedOne);
  const BezierSegment s{PointXY(r.current.on), PointXY(r.current.out), PointXY(r.next.in),
                        PointXY(r.next.on)};
  BezierPoly poly;
  if (BezierToPoly(s, poly)) return false;
  // Each axis is solved separately into the same list, so the list is not in order along the path.
  AddRootExtremes(r, list, s, poly, poly.a.x, poly.b.x, poly.c.x, unit);
  AddRootExtremes(r, list, s, poly, poly.a.y, poly.b.y, poly.c.y, unit);
  return false;
}

// The controls of the single cubic that the curve engine fits to two joined segments.
bool JoinByFitting(const BezierSegment& a, const BezierSegment& b, FixedPoint& c1, FixedPoint& c2) {
  BezPath* engine = BezPathNew();
  bool found = false;
  WithCleanupOnFailure(
      [&] {
        auto d = [](Fixed v) { return FixedToDouble(v); };
        BezPathMoveTo(engine, d(a.p0.x), d(a.p0.y));
        BezPathCurveTo(engine, d(a.c1.x), d(a.c1.y), d(a.c2.x), d(a.c2.y), d(a.p3.x), d(a.p3.y));
        // The second curve starts where the first one ended, so b.p0 must equal a.p3.
        BezPathCurveTo(engine, d(b.c1.x), d(b.c1.y), d(b.c2.x), d(b.c2.y), d(b.p3.x), d(b.p3.y));
        BezPathJoinPairs(engine);
        int curves = 0;
        BezWalkCallbacks walk;
        walk.curve_to = [&](double x1, double y1, double x2, double y2, double, double) {
          ++curves;
          c1 = {DoubleToFixed(x1), DoubleToFixed(y1)};
          c2 = {DoubleToFixed(x2), DoubleToFixed(y2)};
        };
        BezPathWalk(engine, walk);
        // Success means that exactly one curve came back. The controls may have been overwritten
        // even when this is false, so callers use them only on success.
        found = curves == 1;
      },
      [&] { BezPathFree(engine); });
  BezPathFree(engine);
  return found;
}

// This only gathers the empty elements. PathPrepareForTrueType deletes them after the walk, so the
// list does not change while it is being walked.
intptr_t RemoveIfEmpty(ObjRef element, void* argument, ObjRef, int32_t) {
  if (RespondsTo(element, kMsgPathCountTriples) && PathCountTriples(element) == 0)
    static_cast<std::vector<ObjRef>*>(argument)->push_back(element);
  return 0;
}

intptr_t CountCharComp(ObjRef element, void* argument, ObjRef, int32_t) {
  if (IsKindOf(element, kClassCharCompPath)) ++*static_cast<int32_t*>(argument);
  return 0;
}

}  // namespace

void PathAddExtremes(ObjRef path) {
  ObjRef list = static_cast<ObjRef>(SendToClass(kClassPointInsertArray, kMsgNewSetCap, 0));
  WithCleanupOnFailure(
      [&] {
        // The points are collected during the walk and inserted after it, since inserting would
        // change the path under the visitor. The sort is needed because the visitor adds x turns
        // before y turns.
        PathTripleSegForAll(path, SegmentExtremesVisitor, &list);
        Send(list, kMsgSort, 1);
        for (int32_t k = 0; k < ArrayGetCount(list); ++k) {
          const InsertPoint e = GetInsertPoint(list, k);
          InsertionResult result;
          PathInsertPointOnSegment(path, e.segment, e.x, e.y, 2, false, result);
        }
      },
      [&] { SendFree(list); });
  SendFree(list);
}

// Nothing is deleted here: the function fits the neighbours' controls to the gap and sets the
// fields that tell the walk to drop the current point. The walk must therefore honour both
// delete_current and write_back.
bool PathRemovePointJoin(SegmentWalkRecord& r, bool selected_only) {
  r.write_back = 0;
  r.delete_current = 0;
  if (selected_only && !(r.current.on.flags & kPointSelected)) return false;
  r.delete_current = 1;
  // At the end of an open path there is no pair of segments to join, so the point goes and its
  // neighbour stays as it is.
  if (!r.has_previous || r.next_index == -1) return false;
  PathTriple &prev = r.previous, &cur = r.current, &next = r.next;
  if (SameXY(prev.on, cur.on)) {
    prev.out.x = Midpoint(prev.out.x, cur.in.x);
    prev.out.y = Midpoint(prev.out.y, cur.in.y);
  } else if (SameXY(cur.on, next.on)) {
    next.in.x = Midpoint(next.in.x, cur.out.x);
    next.in.y = Midpoint(next.in.y, cur.out.y);
  } else {
    const BezierSegment a{PointXY(prev.on), PointXY(prev.out), PointXY(cur.in), PointXY(cur.on)};
    const BezierSegment b{PointXY(cur.on), PointXY(cur.out), PointXY(next.in), PointXY(next.on)};
    if (TripleIsStraight(a) && TripleIsStraight(b)) {
      // Two lines become one curve whose controls reach past the removed corner, pulling the curve
      // towards it. With prev.on at x 0 and cur.on at x 100, prev.out lands at 118.75.
      SetXY(prev.out,
            PointAdd(PointXY(prev.on), {FixedMultiply(WrapSub(cur.on.x, prev.on.x), kOvershoot),
                                        FixedMultiply(WrapSub(cur.on.y, prev.on.y), kOvershoot)}));
      SetXY(next.in,
            PointAdd(PointXY(next.on), {FixedMultiply(WrapSub(cur.on.x, next.on.x), kOvershoot),
                                        FixedMultiply(WrapSub(cur.on.y, next.on.y), kOvershoot)}));
    } else {
      FixedPoint c1, c2;
      if (JoinByFitting(a, b, c1, c2)) {
        SetXY(prev.out, c1);
        SetXY(next.in, c2);
        // A straight result gets its controls drawn back onto the end points, the form that
        // SegmentSimplifyVisitor recognises as a line.
        if (TripleIsStraight({PointXY(prev.on), c1, c2, PointXY(next.on)})) {
          SetXY(prev.out, PointXY(prev.on));
          SetXY(next.in, PointXY(next.on));
        }
      }
    }
  }
  prev.on.flags &= ~kTriplePointKinds;
  next.on.flags &= ~kTriplePointKinds;
  r.write_back = kWriteBackPrevious | kWriteBackNext;
  return false;
}

bool SegmentSimplifyVisitor(SegmentWalkRecord& r, void* data) {
  const Fixed tol = *static_cast<const Fixed*>(data);
  PathTriple &prev = r.previous, &cur = r.current, &next = r.next;
  const FixedPoint p = PointXY(cur.on);
  const bool has_next = r.next_index != -1;
  for (PathPoint* c : {&cur.in, &cur.out}) {
    // A control within a quarter of the tolerance of its point is snapped onto it, so the exact
    // comparisons below can see it as absent.
    if (FixedWithin(WrapSub(p.x, c->x), WrapSub(p.y, c->y), tol >> 2)) {
      SetXY(*c, p);
      r.write_back |= kWriteBackCurrent;
    }
  }
  // If both controls of the segment before the point lie flat on its chord, it becomes a plain
  // line; the next block does the same for the segment after.
  if (r.has_previous &&
      (SameXY(prev.out, prev.on) || TripleIsFlat(PointXY(prev.on), p, PointXY(prev.out))) &&
      (SameXY(cur.in, cur.on) || TripleIsFlat(PointXY(prev.on), p, PointXY(cur.in)))) {
    SetXY(prev.out, PointXY(prev.on));
    SetXY(cur.in, p);
    r.write_back |= kWriteBackPrevious | kWriteBackCurrent;
  }
  if (has_next &&
      (SameXY(next.in, next.on) || TripleIsFlat(p, PointXY(next.on), PointXY(next.in))) &&
      (SameXY(cur.out, cur.on) || TripleIsFlat(p, PointXY(next.on), PointXY(cur.out)))) {
    SetXY(cur.out, p);
    SetXY(next.in, PointXY(next.on));
    r.write_back |= kWriteBackCurrent | kWriteBackNext;
  }
  if (!r.has_previous || !has_next) return false;
  // A point between two lines that run on in the same direction adds nothing, so it goes without
  // any refitting.
  if (SameXY(cur.in, cur.on) && SameXY(cur.out, cur.on) && SameXY(prev.out, prev.on) &&
      SameXY(next.in, next.on) && TripleIsFlat(PointXY(prev.on), PointXY(next.on), p)) {
    r.delete_current = 1;
    return false;
  }
  // Turning points must survive, or the extremes just added would be lost. With x going 0, 50, 40
  // the signs are 1 and -1, and a step from level to rising also counts.
  const bool extreme = Sign(WrapSub(p.x, prev.on.x)) != Sign(WrapSub(next.on.x, p.x)) ||
                       Sign(WrapSub(p.y, prev.on.y)) != Sign(WrapSub(next.on.y, p.y));
  if (extreme || !TripleIsFlat(PointXY(cur.in), PointXY(cur.out), p)) return false;
  const Fixed d1 = FixedLength(WrapSub(p.x, cur.in.x), WrapSub(p.y, cur.in.y));
  const Fixed length = FixedLength(WrapSub(cur.out.x, cur.in.x), WrapSub(cur.out.y, cur.in.y));
  if (length <= 0) return false;
  // Splitting a cubic at t leaves the two controls at the split in the ratio t to 1 - t and
  // shortens the outer ones by the same factors. This undoes such a split: with d1 30 and length
  // 120, t is 0.25, so the first outer control is stretched 4 times and the second 120 / 90 times.
  FixedPoint c1 = PointXY(prev.out), c2 = PointXY(next.in);
  if (d1 > 0) {
    const Fixed k = FixedDivide(length, d1);
    c1 = PointAdd(PointXY(prev.on), {FixedMultiply(WrapSub(prev.out.x, prev.on.x), k),
                                     FixedMultiply(WrapSub(prev.out.y, prev.on.y), k)});
  }
  if (length - d1 > 0) {
    const Fixed k = FixedDivide(length, length - d1);
    c2 = PointSub(PointXY(next.on), {FixedMultiply(WrapSub(next.on.x, next.in.x), k),
                                     FixedMultiply(WrapSub(next.on.y, next.in.y), k)});
  }
  const Fixed t = FixedDivide(d1, length);
  BezierPoly poly;
  BezierToPoly({PointXY(prev.on), c1, c2, PointXY(next.on)}, poly);
  FixedPoint x;
  PolyPointAt(poly, t, x);
  // The rebuilt curve has to pass within the tolerance of the point at t; otherwise the two
  // segments were not halves of one curve and both stay.
  if (FixedLength(WrapSub(x.x, p.x), WrapSub(x.y, p.y)) > tol) return false;
  const uint16_t out_flags = prev.out.flags & ~kTripleControlKind;
  const uint16_t in_flags = next.in.flags & ~kTripleControlKind;
  // c1 and c2 serve only the test above; the final controls come from the join. The join also
  // restarts write_back, which loses nothing, as it marks both neighbours and the current point is
  // deleted.
  PathRemovePointJoin(r, false);
  prev.out.flags = out_flags;
  next.in.flags = in_flags;
  return false;
}

void CompPathAddExtremes(ObjRef path, bool all_points) {
  for (ObjRef p : PathsToProcess(path, all_points)) {
    PathAddExtremes(p);
    DeselectAll(p);
  }
}

void CompPathAddExtremes(ObjRef path, const PreparationOptions& options) { CompPathAddExtremes(path, options.all_points); }

void CompPathSimplify(ObjRef path, const PreparationOptions& options) {
  for (ObjRef p : PathsToProcess(path, options.all_points)) {
    PathAddExtremes(p);
    DeselectAll(p);
    // The visitor takes its data through a non-const pointer, so it gets a copy of the option.
    Fixed tolerance = options.tolerance;
    PathTripleSegForAll(p, SegmentSimplifyVisitor, &tolerance);
  }
}

void PathPrepareForTrueType(ObjRef path, bool all_points, Fixed tolerance) {
  CompPathSimplify(path, {tolerance, all_points});
  // A single path has no list to be taken out of, so it stays even if it is now empty.
  if (!IsComposite(path)) return;
  const ObjRef list = CompPathList(path);
  std::vector<ObjRef> empty;
  MListEach(list, RemoveIfEmpty, &empty);
  for (ObjRef p : empty) MListDelItem(list, p);
}

int32_t CompPathCountCharComps(ObjRef comp) {
  int32_t count = 0;
  MListEach(CompPathList(comp), CountCharComp, &count);
  return count;
}

// Unlike PathAddExtremes, this does not sort: the points go in as listed, so their order is up to
// the caller. The return value is the number listed, whatever each insertion reported.
int32_t PathInsertListedPoints(ObjRef list, ObjRef path, bool mark) {
  const uint16_t flags = mark ? 3 : 2;
  const int32_t n = ArrayGetCount(list);
  for (int32_t k = 0; k < n; ++k) {
    const InsertPoint e = GetInsertPoint(list, k);
    InsertionResult result;
    PathInsertPointOnSegment(path, static_cast<int16_t>(e.segment), e.x, e.y, flags, false, result);
  }
  return n;
}
