/*
 * Gathers an outline's open contours into a working list, then joins their free ends round by
 * round. Each round measures the pairings of ends afresh, because a join changes which ends are
 * free, and joins the nearest one. The measuring step returns a code whose bits tell the joining
 * step which contours to reverse, so both must agree on them. The first contour of a pair absorbs
 * the second, which then leaves the outline.
 */
#include "model/paths/contour_joining.h"

#include <algorithm>
#include <vector>

#include "model/paths/comp_path.h"
#include "model/paths/fixed_geometry.h"
#include "model/paths/path_messages.h"
#include "model/paths/point_types.h"
#include "runtime/collections/mlist.h"

namespace {

// The nearest-pair search starts here and accepts only smaller distances, so ends this far apart
// or further stay unjoined even with force.
constexpr Fixed kFarAway = 0x7FFF0000;

PathTriple TripleAt(ObjRef path, int32_t i) {
  PathTriple t;
  PathGetTriple(path, i, t);
  return t;
}

Fixed Distance(const PathTriple& a, const PathTriple& b) {
  return FixedLength(WrapSub(a.on.x, b.on.x), WrapSub(a.on.y, b.on.y));
}

bool IsSelected(const PathTriple& t) {
  return (t.on.flags & kPointSelected) != 0;
}

void CollectOpen(ObjRef list, std::vector<ObjRef>* out, int depth) {
  if (depth > kMaxComponentNesting) return;
  for (int32_t i = 0; i < MListSize(list); ++i) {
    const ObjRef p = MListAt(list, i);
    // Tested before the composite case, so a component is skipped even if it also counts as a
    // composite.
    if (p == kNullObject || IsKindOf(p, kClassCharCompPath)) continue;
    if (IsKindOf(p, kClassCompPath)) {
      CollectOpen(CompPathList(p), out, depth + 1);
    } else if (IsKindOf(p, kClassGenericPath) && !PathIsClosed(p) && PathCountTriples(p) >= 2) {
      out->push_back(p);
    }
  }
}

// Takes the path out of whichever list of the outline holds it.
bool RemoveFromOutline(ObjRef list, ObjRef path, int depth) {
  if (depth > kMaxComponentNesting) return false;
  for (int32_t i = 0; i < MListSize(list); ++i) {
    const ObjRef p = MListAt(list, i);
    if (p == path) {
      MListDelIndex(list, i);
      return true;
    }
    if (p != kNullObject && IsKindOf(p, kClassCompPath) &&
        RemoveFromOutline(CompPathList(p), path, depth + 1)) {
      return true;
    }
  }
  return false;
}

}  // namespace

int ClosestContourEnds(ObjRef a, ObjRef b, bool one_end_selected, Fixed* distance) {
  *distance = kFarAway;
  if (PathIsClosed(a) || PathIsClosed(b)) return 0;
  const int32_t na = PathCountTriples(a);
  const int32_t nb = PathCountTriples(b);
  if (na < 1 || nb < 1) return 0;
  const PathTriple a_first = TripleAt(a, 0);
  const PathTriple a_last = TripleAt(a, na - 1);
  auto qualifies = [&](const PathTriple& x, const PathTriple& y) {
    return !one_end_selected || IsSelected(x) != IsSelected(y);
  };
  if (a == b) {
    if (na < 2 || !qualifies(a_last, a_first)) return 0;
    *distance = Distance(a_last, a_first);
    return kJoinEndToStart;
  }
  const PathTriple b_first = TripleAt(b, 0);
  const PathTriple b_last = TripleAt(b, nb - 1);
  int code = 0;
  // This pairing needs no reversal and wins ties, since the others must be strictly nearer. With
  // end-to-start 5, end-to-end 5, start-to-start 3 and start-to-end 3, the result is
  // kJoinStartToStart at distance 3.
  if (qualifies(a_last, b_first)) {
    code = kJoinEndToStart;
    *distance = Distance(a_last, b_first);
  }
  struct Pair {
    const PathTriple& x;
    const PathTriple& y;
    int code;
  };
  for (const Pair& p :
       {Pair{a_last, b_last, kJoinEndToEnd}, Pair{a_first, b_first, kJoinStartToStart},
        Pair{a_first, b_last, kJoinStartToEnd}}) {
    if (!qualifies(p.x, p.y)) continue;
    const Fixed d = Distance(p.x, p.y);
    if (d < *distance) {
      *distance = d;
      code = p.code;
    }
  }
  return code;
}

void JoinContourEnds(ObjRef a, ObjRef b, int code, Fixed tolerance) {
  // Reversal brings the chosen ends together as a's last and b's first triple. Code 9 (binary
  // 1001) reverses both, so a's old start meets b's old end.
  if (code & 1) PathReverse(a);
  if (a != b && (code & 8)) PathReverse(b);
  int32_t last = 0;
  int32_t first = 0;
  if (a == b) {
    const int32_t n = PathCountTriples(a);
    if (n <= 1) return;
    PathSetClosed(a, 1);
    last = n - 1;
    first = 0;
  } else {
    last = PathCountTriples(a) - 1;
    int32_t at = last;
    const int32_t nb = PathCountTriples(b);
    for (int32_t i = 0; i < nb; ++i) {
      PathTriple t = TripleAt(b, i);
      // The insertion returns the new triple's index, so the next one goes after it and b's order
      // is kept.
      at = PathInsertTriple(a, at, false, t);
    }
    first = last + 1;
  }
  PathTriple l = TripleAt(a, last);
  PathTriple f = TripleAt(a, first);
  if (tolerance < Distance(l, f)) {
    // Each control facing the gap collapses onto its own point, which makes the new segment
    // straight. The selection flag survives.
    l.out = {l.on.x, l.on.y, 0, l.out.type, l.out.spare};
    f.in = {f.on.x, f.on.y, 0, f.in.type, f.in.spare};
    for (PathTriple* t : {&l, &f}) {
      t->on.flags =
          static_cast<uint16_t>((t->on.flags & ~(kPointCurve | kPointTangent)) | kPointCorner);
    }
    PathSetTriple(a, last, l);
    PathSetTriple(a, first, f);
    return;
  }
  const bool selected = IsSelected(l) || IsSelected(f);
  // The merged point stays at l and takes f's outgoing control at its old offset: l.on.x 100,
  // f.on.x 103 and f.out.x 113 give 110.
  l.out.x = WrapAdd(l.on.x, WrapSub(f.out.x, f.on.x));
  l.out.y = WrapAdd(l.on.y, WrapSub(f.out.y, f.on.y));
  l.in.flags = 0;
  l.out.flags = 0;
  l.on.flags = static_cast<uint16_t>(kPointCorner | (selected ? kPointSelected : 0));
  // Stored before the deletion, because removing triple 0 of a self-closed contour renumbers the
  // last one.
  PathSetTriple(a, last, l);
  PathDeleteTriple(a, first);
}

void JoinOpenContours(ObjRef outline, Fixed tolerance, bool one_end_selected, bool force) {
  const ObjRef list = CompPathList(outline);
  std::vector<ObjRef> open;
  CollectOpen(list, &open, 0);
  while (!open.empty()) {
    Fixed best = kFarAway;
    int best_code = 0;
    size_t best_i = 0;
    size_t best_j = 0;
    for (size_t i = 0; i < open.size(); ++i) {
      for (size_t j = i; j < open.size(); ++j) {
        Fixed d = 0;
        const int code = ClosestContourEnds(open[i], open[j], one_end_selected, &d);
        if (code != 0 && d < best) {
          best = d;
          best_code = code;
          best_i = i;
          best_j = j;
        }
      }
    }
    // The best pair is the nearest, so once it exceeds the tolerance no other can pass. Force
    // skips only that test.
    if (best_code == 0 || (!force && best > tolerance)) break;
    const ObjRef a = open[best_i];
    const ObjRef b = open[best_j];
    JoinContourEnds(a, b, best_code, tolerance);
    // The triples of b now live in a; left in place, b would be offered for joining again and its
    // shape would appear twice.
    if (b != a) {
      open.erase(open.begin() + static_cast<std::ptrdiff_t>(best_j));
      RemoveFromOutline(list, b, 0);
    }
    if (PathIsClosed(a)) open.erase(std::find(open.begin(), open.end(), a));
  }
}
