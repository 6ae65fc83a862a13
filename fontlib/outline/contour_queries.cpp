// Small queries on an outline: orientation, runs of quadratic off-curve points, selection
// of segments and paths, the quadratic piece around an off-curve point, closing a marked
// path, and the point at a parameter along a segment.
#include "fontlib/outline/contour.h"
#include "fontlib/outline/segments.h"

namespace fontlib {

namespace {

// Twice the signed area of the triangle the two points make with the origin, in doubles because
// the sum of such products can pass 32 bits.
double Cross(const SHORTPOINT& a, const SHORTPOINT& b) {
  return static_cast<double>(a.x) * b.y - static_cast<double>(a.y) * b.x;
}

DPOINT Lerp(const DPOINT& a, const DPOINT& b, double t) { return a.Add(b.Subtract(a).Scale(t)); }

// Takes the points in curve order, start, two handles, end, whereas a cubic node stores its end
// first.
DPOINT CubicAt(const DPOINT p[4], double t) {
  double u = 1.0 - t;
  return p[0].Scale(u * u * u).Add(p[1].Scale(3 * u * u * t)).Add(p[2].Scale(3 * u * t * t)).Add(p[3].Scale(t * t * t));
}

// The derivative at t, not scaled to unit length; it is zero at t = 0 when the first handle lies
// on the start.
DPOINT CubicTangent(const DPOINT p[4], double t) {
  double u = 1.0 - t;
  return p[1].Subtract(p[0]).Scale(3 * u * u).Add(p[2].Subtract(p[1]).Scale(6 * u * t)).Add(p[3].Subtract(p[2]).Scale(3 * t * t));
}

DPOINT QuadraticAt(const DPOINT p[3], double t) {
  double u = 1.0 - t;
  return p[0].Scale(u * u).Add(p[1].Scale(2 * u * t)).Add(p[2].Scale(t * t));
}

DPOINT QuadraticTangent(const DPOINT p[3], double t) {
  return p[1].Subtract(p[0]).Scale(2 * (1 - t)).Add(p[2].Subtract(p[1]).Scale(2 * t));
}

POINT Rounded(const DPOINT& p) { return POINT(RoundToInt(p.x), RoundToInt(p.y)); }

// Whether the path of `count` nodes from `first` turns clockwise in master m: its area,
// each cubic counted through its handles, is below zero. A path of one node turns neither way.
// kMasters is the outline's master count when known where it is called (1, the most usual,
// lets each node's size and place be worked out at compile time), 0 to take `masters`.
template <int kMasters>
int PathIsClockwise(const NODE* first, int32_t count, int32_t masterCount, int32_t m) {
  const int32_t masters = kMasters > 0 ? kMasters : masterCount;
  if (count <= 1) return 0;
  const SHORTPOINT start = first->Point(masters, m, 0);
  SHORTPOINT prev = start;
  // Adds up to twice the signed area. The square (0,0), (0,10), (10,10), (10,0) gives -200, so it
  // is clockwise; an area of zero is not.
  double sum = 0.0;
  const NODE* node = first;
  for (int32_t k = 1; k < count; ++k) {
    node = node->Next(masters);
    const SHORTPOINT p = node->Point(masters, m, 0);
    if (node->GetType() == kNodeCubic) {
      const SHORTPOINT c1 = node->Point(masters, m, 1), c2 = node->Point(masters, m, 2);
      sum += Cross(prev, c1) + Cross(c1, c2) + Cross(c2, p);
    } else {
      // Quadratic off-curve points count as corners of the polygon too.
      sum += Cross(prev, p);
    }
    prev = p;
  }
  // The implicit closing edge, which adds nothing when the last node already lies on the start.
  sum += Cross(prev, start);
  return sum < 0 ? 1 : 0;
}

// The outer direction (CONTOUR::GetOuterDirection) with the master count as PathIsClockwise
// takes it. One walk finds the topmost point's path (the path of the first node reaching the
// top) and where that path starts; a second from there counts the path's nodes.
template <int kMasters>
int OuterDirection(const CONTOUR& outline, int32_t m, bool* topShared) {
  const int32_t masters = kMasters > 0 ? kMasters : outline.masters;
  const NODE* node = outline.GetNode(0);
  // Needs at least one node; GetOuterDirection turns an empty outline away.
  int32_t top = node->Point(masters, m, 0).y;
  const NODE* pathStart = node;
  int32_t pathStartIndex = 0;
  const NODE* bestStart = node;
  int32_t bestStartIndex = 0;
  bool shared = false;
  for (int32_t i = 1; i < outline.nodeCount; ++i) {
    node = node->Next(masters);
    if (node->GetType() == kNodeMove) {
      pathStart = node;
      pathStartIndex = i;
    }
    // Handles and off-curve points count, so the top is that of the control points and may lie
    // above the curve itself.
    for (int p = 0; p < node->PointCount(); ++p) {
      const int32_t y = node->Point(masters, m, p).y;
      if (y > top) {
        top = y;
        bestStart = pathStart;
        bestStartIndex = pathStartIndex;
        // Ties seen so far were at a lower height and no longer matter.
        shared = false;
      } else if (y == top && pathStart != bestStart) {
        shared = true;
      }
    }
  }
  if (topShared != nullptr) *topShared = shared;
  // The break skips the increment, so the next path's move is not counted: a path starting at node
  // 4 with the next move at 8 gives 4.
  int32_t count = 1;
  node = bestStart;
  for (int32_t k = bestStartIndex + 1; k < outline.nodeCount; ++k, ++count) {
    node = node->Next(masters);
    if (node->GetType() == kNodeMove) break;
  }
  return PathIsClockwise<kMasters>(bestStart, count, masters, m);
}

}  // namespace

// A bad node or master gives 0, the same answer as a path that is not clockwise.
int CONTOUR::IsClockwise(int32_t i, int32_t m) const {
  if (i < 0 || i >= nodeCount || m < 0 || m >= masters) return 0;
  const int32_t s = GetContourStart(i), e = GetContourEnd(i);
  return PathIsClockwise<0>(GetNode(s), e - s + 1, masters, m);
}

int CONTOUR::GetOuterDirection(int32_t m, bool* topShared) const {
  // Set before the early return, so the caller finds a value there even when nothing is walked.
  if (topShared != nullptr) *topShared = false;
  if (nodeCount == 0 || m < 0 || m >= masters) return 0;
  return masters == 1 ? OuterDirection<1>(*this, m, topShared)
                      : OuterDirection<0>(*this, m, topShared);
}

// A run cannot cross into the next path, because a move node ends it. A node that is not
// quadratic, or is out of range, comes back unchanged.
int32_t CONTOUR::LastOffCurveOfRun(int32_t i) const {
  if (i < 0 || i >= nodeCount || GetNode(i)->GetType() != kNodeQuadratic) return i;
  int32_t k = i;
  while (k + 1 < nodeCount && GetNode(k + 1)->GetType() == kNodeQuadratic) ++k;
  return k;
}

// Node i itself counts. The search goes no further back than the path's move node; an index past
// the end starts from the last node, and a negative one gives 0.
int32_t CONTOUR::PrevOnCurve(int32_t i) const {
  if (i >= nodeCount) i = nodeCount - 1;
  for (int32_t k = i; k >= 0; --k) {
    if (GetNode(k)->GetType() != kNodeQuadratic) return k;
  }
  return 0;
}

// Node i stands for the segment that ends at it. At t = 1 without both, its own selection decides;
// for other values of t both ends must be selected.
int CONTOUR::IsSegmentSelected(int32_t i, int both, double t) const {
  if (i < 0 || i >= nodeCount) return 0;
  auto selected = [this](int32_t k) { return (GetNode(k)->Flags() & kNodeSelected) != 0; };
  if (t == 1.0) {
    if (!both) return selected(i) ? 1 : 0;
    return i > 0 && selected(i) && selected(i - 1) ? 1 : 0;
  }
  // The segment ending at a move node is the closing one, so its other end is the path's last
  // node.
  if (GetNode(i)->GetType() == kNodeMove) return selected(i) && selected(GetContourEnd(i)) ? 1 : 0;
  return i > 0 && selected(i) && selected(i - 1) ? 1 : 0;
}

int CONTOUR::IsPathSelected(int32_t i) const {
  if (i < 0 || i >= nodeCount) return 0;
  for (int32_t k = GetContourStart(i); k <= GetContourEnd(i); ++k) {
    if (!(GetNode(k)->Flags() & kNodeSelected)) return 0;
  }
  return 1;
}

int CONTOUR::InDifferentPaths(int32_t a, int32_t b) const { return GetContourStart(a) != GetContourStart(b) ? 1 : 0; }

// Returns 1 once the mark is cleared, whether or not an end was moved, and 0 for a path without
// the mark.
int CONTOUR::ClosePath(int32_t i, int32_t closeDistance) {
  if (i < 0 || i >= nodeCount) return 0;
  int32_t s = GetContourStart(i), e = GetContourEnd(i);
  NODE* start = GetNode(s);
  if (!(start->Flags() & kNodeMark)) return 0;
  start->SetFlags(static_cast<uint16_t>(start->Flags() & ~kNodeMark));
  // The end moves only when both the last and the first segment are cubic.
  if (s < e && GetNode(e)->GetType() == kNodeCubic && GetNode(s + 1)->GetType() == kNodeCubic) {
    NODE* end = GetNode(e);
    for (int32_t m = 0; m < masters; ++m) {
      SHORTPOINT a = end->Point(masters, m, 0), b = start->Point(masters, m, 0);
      double d = DPOINT::FromShortPoint(a).Subtract(DPOINT::FromShortPoint(b)).Length();
      // Decided master by master, so some may snap while others stay. The limit is inclusive: an
      // end 3 across and 4 up from the start is at distance 5 and snaps for a limit of 5. The
      // handles stay put.
      if (d <= closeDistance) end->SetPoint(masters, b, m, 0);
    }
  }
  return 1;
}

// The piece has the off-curve point i as its control point. On a 0 return the output array is left
// as it was.
int CONTOUR::GetQuadraticPiece(POINT out[3], int32_t i, int32_t m) const {
  if (i <= 0 || i >= nodeCount || m < 0 || m >= masters) return 0;
  const NODE* cur = GetNode(i);
  if (cur->GetType() != kNodeQuadratic) return 0;
  const NODE* prev = GetNode(i - 1);
  const NODE* next = i + 1 < nodeCount ? GetNode(i + 1) : nullptr;
  // The path's last node is followed by its own move node.
  if (next == nullptr || next->GetType() == kNodeMove) next = GetNode(GetContourStart(i));
  if (next->GetType() == kNodeCubic) return 0;
  DPOINT c = DPOINT::FromShortPoint(cur->Point(masters, m, 0));
  DPOINT a = DPOINT::FromShortPoint(prev->Point(masters, m, 0));
  DPOINT b = DPOINT::FromShortPoint(next->Point(masters, m, 0));
  // Between two off-curve points the curve passes through their midpoint: from (0, 0) to (10, 20)
  // the piece starts at (5, 10). It is rounded only on output.
  if (prev->GetType() == kNodeQuadratic) a = a.Add(c).Scale(0.5);
  if (next->GetType() == kNodeQuadratic) b = c.Add(b).Scale(0.5);
  out[0] = Rounded(a);
  out[1] = Rounded(c);
  out[2] = Rounded(b);
  return 1;
}

POINT CONTOUR::PointAt(int32_t master, const MM_WEIGHTS* weights, int32_t i, int32_t index, double t,
                       DPOINT* tangent) const {
  if (i >= nodeCount || nodeCount == 0) return POINT();
  auto pointsOf = [&](int32_t k, SHORTPOINT out[16]) { GetNode(k)->GetMasterPoints(masters, master, out, weights); };
  SHORTPOINT prev[16] = {}, cur[16] = {};
  // A negative index is taken as node 0, and then prev stays at zero.
  int32_t current = i <= 0 ? 0 : i;
  if (i > 0) pointsOf(i - 1, prev);
  pointsOf(current, cur);
  const NODE* node = GetNode(current);
  // The straight line from point 0 of another node to this one, used for the closing segment with
  // the path's last node as its start.
  auto chordFrom = [&](int32_t from) {
    SHORTPOINT start[16] = {};
    pointsOf(from, start);
    DPOINT a = DPOINT::FromShortPoint(start[0]), b = DPOINT::FromShortPoint(cur[0]);
    if (tangent != nullptr) *tangent = b.Subtract(a);
    return Rounded(Lerp(a, b, t));
  };
  int32_t closingFrom = GetContourEnd(current);
  // Index 3 asks for the straight chord between the segment's end points, whatever the node's
  // type.
  if (index == 3) {
    if (node->GetType() == kNodeMove) return chordFrom(closingFrom);
    DPOINT a = DPOINT::FromShortPoint(prev[0]), b = DPOINT::FromShortPoint(cur[0]);
    if (tangent != nullptr) *tangent = b.Subtract(a);
    return Rounded(Lerp(a, b, t));
  }
  // Returns a stored point exactly, without rounding: index 1 or 2 of a cubic gives a handle, and
  // a quadratic node gives its off-curve point, not the end of its piece. The tangent is not
  // written here.
  if (t == 1.0) {
    int32_t p = index >= 0 && index < node->PointCount() ? index : 0;
    return POINT::FromShortPoint(cur[p]);
  }
  switch (node->GetType()) {
    case kNodeMove:
      return chordFrom(closingFrom);
    case kNodeLine: {
      DPOINT a = DPOINT::FromShortPoint(prev[0]), b = DPOINT::FromShortPoint(cur[0]);
      if (tangent != nullptr) *tangent = b.Subtract(a);
      return Rounded(Lerp(a, b, t));
    }
    case kNodeCubic: {
      DPOINT p[4] = {DPOINT::FromShortPoint(prev[0]), DPOINT::FromShortPoint(cur[1]), DPOINT::FromShortPoint(cur[2]),
                     DPOINT::FromShortPoint(cur[0])};
      if (tangent != nullptr) *tangent = CubicTangent(p, t);
      return Rounded(CubicAt(p, t));
    }
    case kNodeQuadratic: {
      POINT piece[3];
      // The piece is worked out for one real master, so a blend, like a quadratic point without a
      // piece, gives the node's own point and leaves the tangent alone.
      if (master < 0 || !GetQuadraticPiece(piece, current, master)) return POINT::FromShortPoint(cur[0]);
      DPOINT p[3] = {DPOINT::FromPoint(piece[0]), DPOINT::FromPoint(piece[1]), DPOINT::FromPoint(piece[2])};
      if (tangent != nullptr) *tangent = QuadraticTangent(p, t);
      return Rounded(QuadraticAt(p, t));
    }
    default:
      return POINT::FromShortPoint(cur[0]);
  }
}

}  // namespace fontlib
