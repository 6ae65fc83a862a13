/*
 * Cleans a contour in place by moving, retyping and deleting its sample points, with
 * AutotraceCleanup fixing the order of the passes. Apart from ValidateExtremes and BalanceLines,
 * the passes hand a step to WalkPairs, which visits neighbouring classified points (those not
 * plain) and takes back the index to go on from. The context is the shared state: a deletion
 * shifts indices, so DeleteBetween reports where its first point now stands, and references to
 * points must not be read after it. Later passes build on the kinds and positions that earlier
 * ones leave.
 */
#include "geometry/fitting/autotrace_cleanup.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "geometry/fitting/sample_sequence.h"

namespace {

bool IsPlain(const SamplePoint& p) { return p.kind == kSamplePlain; }
// The tolerance is taken pair by pair, so a chain of points that each pass can still drift by more
// than 4 in total.
bool SameColumn(const SamplePoint& a, const SamplePoint& b) { return std::abs(b.x - a.x) <= 4; }
bool SameRow(const SamplePoint& a, const SamplePoint& b) { return std::abs(b.y - a.y) <= 4; }
// The rise must be at least 5 units, yet under an eighth of the run: over a run of 80 a rise of 9
// passes (72 < 80) and a rise of 10 does not.
bool Shallow(const SamplePoint& a, const SamplePoint& b) {
  return !SameRow(a, b) && std::abs(b.y - a.y) * 8 < std::abs(b.x - a.x);
}
bool StrictlyMonotone(int a, int b, int c) { return (a < b && b < c) || (a > b && b > c); }
// True when the step from b to c keeps the direction of a to b and covers at least d units; equal
// a and b give no direction and fail.
bool Continues(int a, int b, int c, int d) { return (a < b && c - b >= d) || (b < a && b - c >= d); }

// A direction folded into 0 to 90 degrees from the horizontal.
int FromHorizontal(SampleVector v) {
  // Opposite directions fold together, and the far quadrant is mirrored: 135 gives 45, 270 gives
  // 90.
  int d = DirectionDegrees(v.x, v.y) % 180;
  return d > 90 ? 180 - d : d;
}

bool DirectNext(const SampleFitContext& cx, int i, int j) { return SampleNext(cx, i) == j; }

int At(const SampleFitContext& cx, int i, int k) { return (i + k) % cx.count; }

// Edge tests over the span from i to j: direct neighbours, or the chord and its two outer thirds.
template <typename Test>
bool EdgeByThirds(const SampleFitContext& cx, int i, int j, Test test) {
  if (DirectNext(cx, i, j)) return test(cx.at(i), cx.at(j));
  // For a span of 6 the inner points lie 2 and 4 steps from i. Testing the outer thirds as well as
  // the chord rejects a bowed stretch whose two ends merely happen to line up.
  int n = SampleSpan(cx, i, j);
  return test(cx.at(i), cx.at(j)) && test(cx.at(i), cx.at(At(cx, i, n / 3))) &&
         test(cx.at(At(cx, i, (2 * n + 1) / 3)), cx.at(j));
}

bool VerticalEdge(const SampleFitContext& cx, int i, int j) { return EdgeByThirds(cx, i, j, SameColumn); }
bool HorizontalEdge(const SampleFitContext& cx, int i, int j) { return EdgeByThirds(cx, i, j, SameRow); }

bool ShallowHorizontalEdge(const SampleFitContext& cx, int i, int j) {
  if (DirectNext(cx, i, j)) return Shallow(cx.at(i), cx.at(j));
  int n = SampleSpan(cx, i, j);
  const SamplePoint &A = cx.at(i), &B = cx.at(j);
  const SamplePoint &T1 = cx.at(At(cx, i, n / 3)), &T2 = cx.at(At(cx, i, (2 * n + 1) / 3));
  // An outer third may be level or gently sloping. The edge counts when the chord slopes gently
  // and both thirds agree, or when the chord is level but at least one third slopes; a wholly
  // level edge is left to HorizontalEdge.
  auto rowOrShallow = [](const SamplePoint& p, const SamplePoint& q) { return SameRow(p, q) || Shallow(p, q); };
  bool first = rowOrShallow(A, T1), second = rowOrShallow(T2, B);
  if (Shallow(A, B) && first && second) return true;
  return SameRow(A, B) && ((Shallow(A, T1) && second) || (Shallow(T2, B) && first));
}

// Unlike Shallow this sets no least sideways offset, so an exactly vertical step of any height
// passes too.
bool SteepStep(const SampleFitContext& cx, int i, int j) {
  return DirectNext(cx, i, j) && std::abs(cx.at(j).x - cx.at(i).x) * 8 < std::abs(cx.at(j).y - cx.at(i).y);
}

// Passes return at once on contours with no classified point but possibly the last one, or with
// at most two classified points.
bool TooFewClassified(const SampleFitContext& cx, bool* none) {
  bool any = false;
  for (int i = 0; i + 1 < cx.count; ++i) any = any || !IsPlain(cx.at(i));
  *none = !any;
  if (!any) return true;
  // Two steps along the classified points lead back to the first one when there are no more than
  // two of them.
  int f = FirstClassified(cx);
  return NextClassified(cx, NextClassified(cx, f)) == f;
}

bool Skip(const SampleFitContext& cx) {
  bool none = false;
  return TooFewClassified(cx, &none);
}

// Walks consecutive classified pairs (a, b); step returns the next a. Ends back at the start, at
// the last point of an open contour, or after as many steps as there are points.
template <typename Step>
void WalkPairs(SampleFitContext& cx, Step step) {
  int a = FirstClassified(cx);
  if (a >= cx.count || IsPlain(cx.at(a))) return;
  const int start = a;
  // The count is read again on each round because a step may delete points, and the guard ends a
  // walk whose steps keep returning to the same place.
  for (int guard = 0; guard <= cx.count && cx.count > 2; ++guard) {
    int b = NextClassified(cx, a);
    if (b == a) return;
    // After this call b may be stale; the returned index is the one to trust, and a negative one
    // stops the walk.
    int next = step(a, b);
    if (next < 0 || next >= cx.count || next == start) return;
    if (cx.closed == kSequenceOpen && next >= cx.count - 1) return;
    // An open contour has no way round, so a step that does not move forward ends the walk.
    if (next <= a && cx.closed == kSequenceOpen) return;
    if (guard > 0 && next <= a && a >= start && next >= start) {}  // wrapped past its start
    a = next;
  }
}

// Deletes the points strictly between a and b and returns the new index of a.
int DeleteBetween(SampleFitContext& cx, int a, int b) {
  if (a == b) return a;
  // The span wraps past the end, so b points vanish from the front and a moves down by that many.
  // With 10 points, a = 8 and b = 2, points 9, 0 and 1 go and a becomes 6.
  if (b < a) {
    int front = b;
    DeleteSamplesBetween(cx, a, b);
    return a - front;
  }
  DeleteSamplesBetween(cx, a, b);
  return a;
}

// Decides whether an extreme stays, turns into a corner, becomes plain or hands its role to an end
// of the level run it sits on. The index is taken by reference because the run may be thinned out;
// it then moves to the first point of the run so that the caller's scan goes on from there.
void ValidateOne(SampleFitContext& cx, int& i) {
  SamplePoint& p = cx.at(i);
  const bool vertical = p.kind == kSampleVerticalExtreme;
  int q = PrevClassified(cx, i), nx = NextClassified(cx, i);
  auto along = [&](int k) { return vertical ? cx.at(k).y : cx.at(k).x; };    // across the run
  auto level = [&](int k) { return vertical ? cx.at(k).x : cx.at(k).y; };    // the run's axis
  int inA = along(i) - along(q), outA = along(nx) - along(i);
  // The path turns back along the tangent axis here, so the point is a tip and not an extreme. A
  // vertical extreme with y going 100, 50, 90 has steps of -50 and +40 and becomes a corner.
  if ((inA <= 0 && outA >= 0) || (inA >= 0 && outA <= 0)) {
    p.kind = kSampleCorner;
    return;
  }
  int inL = level(i) - level(q), outL = level(nx) - level(i);
  int comeIn = vertical ? 19 : 19;
  // The path passes through without turning, as with levels 100, 90, 60 (steps -10 and -30), so
  // the point is no extreme. A step of 19 or less on the far side is tolerated for a falling
  // level.
  if ((inL <= 0 && outL < -19) || (inL > comeIn && outL >= 0)) {
    p.kind = kSamplePlain;
    return;
  }
  // A horizontal extreme is examined further only with at least 21 steps to both classified
  // neighbours; a vertical one has no such condition.
  if (!vertical && (SampleSpan(cx, q, i) < 21 || SampleSpan(cx, i, nx) < 21)) return;
  int s = SamplePrev(cx, i), e = SampleNext(cx, i);
  // Steps out of the level run on both sides, so s and e are the nearest points off it. The
  // counter bounds the search on a contour that never leaves the level.
  for (int g = 0; g < cx.count && s != i && level(s) == level(i); ++g) s = SamplePrev(cx, s);
  for (int g = 0; g < cx.count && e != i && level(e) == level(i); ++g) e = SampleNext(cx, e);
  int sgn = along(s) < along(e) ? 1 : -1;
  int a = FromHorizontal(BackwardTangent(cx, s)), b = FromHorizontal(ForwardTangent(cx, e));
  // Both angles are now measured from the run's own axis, so the same thresholds serve both kinds:
  // a large angle means that the path leaves the run steeply.
  if (vertical) {
    a = 90 - a;
    b = 90 - b;
  }
  int f = SampleNext(cx, s), l = SamplePrev(cx, e);
  auto move = [&](int k, int by) {
    if (vertical) cx.at(k).y = static_cast<int16_t>(cx.at(k).y + by);
    else cx.at(k).x = static_cast<int16_t>(cx.at(k).x + by);
  };
  // A classified neighbour 9 to 80 units away blocks the shift of the corner to the end of the
  // run.
  auto near = [&](int other) {
    int d = PointDistance(cx.at(i), cx.at(other));
    return d >= 9 && d <= 80;
  };
  int dse = PointDistance(cx.at(s), cx.at(e));
  const int far = vertical ? 25 : 15;
  bool firstMoved = false;
  // A long run left steeply on both sides is a flat end: its two ends become corners, each pushed
  // one unit outwards, and the points between go. A run from x = 20 to 40 becomes 19 to 41.
  if (dse > far && a >= 51 && b >= 51) {
    cx.at(f).kind = kSampleCorner;
    cx.at(l).kind = kSampleCorner;
    move(f, -sgn);
    move(l, +sgn);
    DeleteBetween(cx, f, l);
    firstMoved = true;
  } else if (dse <= far && (vertical ? (a >= 51 && b >= 51)
                                     : ((a > 50 && b > 40) || (a > 40 && b > 50) || (a >= 46 && b >= 46)))) {
    p.kind = kSampleCorner;
  } else if ((vertical || dse <= far ? (a > 50 && b < 30) : (a >= 51 && b <= 29))) {
    if (!near(q)) {
      // The order matters: f can be the extreme itself, and then it must end up a corner, not
      // plain.
      p.kind = kSamplePlain;
      cx.at(f).kind = kSampleCorner;
      if (vertical || dse <= far) move(f, -sgn);
      firstMoved = true;
    }
  } else if ((vertical || dse <= far ? (a < 30 && b > 50) : (a <= 29 && b >= 51))) {
    if (!near(nx)) {
      p.kind = kSamplePlain;
      cx.at(l).kind = kSampleCorner;
      if (vertical || dse <= far) move(l, +sgn);
    }
  }
  if (firstMoved && f < cx.count) i = f;
}

}  // namespace

void ValidateExtremes(SampleFitContext& cx) {
  for (int i = 0; i + 1 < cx.count; ++i) {
    uint8_t kind = cx.at(i).kind;
    if (kind != kSampleVerticalExtreme && kind != kSampleHorizontalExtreme) continue;
    int pv = SamplePrev(cx, i), nx = SampleNext(cx, i);
    // An extreme with a classified direct neighbour, or without a neighbour on one side, is left
    // alone.
    if (pv == i || nx == i || !IsPlain(cx.at(pv)) || !IsPlain(cx.at(nx))) continue;
    ValidateOne(cx, i);
  }
}

void MergeClosePairs(SampleFitContext& cx, bool secondRule) {
  bool none = false;
  // With one or two classified points the first rule still runs on contours of up to four points;
  // the second rule does not.
  if (TooFewClassified(cx, &none) && (none || secondRule || cx.count > 4)) return;
  const int md = cx.params.mergeDistance;
  const int first = FirstClassified(cx);
  WalkPairs(cx, [&](int a, int b) -> int {
    if (cx.closed == kSequenceOpen && b == cx.count - 1) return -1;
    if (secondRule && b == FirstClassified(cx)) return b;
    SamplePoint &A = cx.at(a), &B = cx.at(b);
    int d = PointDistance(A, B);
    bool row = A.y == B.y, column = A.x == B.x;
    // The second rule keeps the full distance for pairs on one row or column but halves it for
    // slanted ones: with a limit of 10, a slanted pair 6 apart is merged by the first rule alone.
    if (d > md || (secondRule && !row && !column && d > md / 2)) return b;
    SampleVector t = BackwardTangent(cx, a), u = ForwardTangent(cx, b);
    int64_t tx = std::abs(t.x), ty = std::abs(t.y), ux = std::abs(u.x), uy = std::abs(u.y);
    if (row) {
      // Compares the slopes ty/tx and uy/ux by cross products, which needs no division by zero
      // check. If the path arrives flatter than it leaves, the merged corner belongs at b:
      // arriving (10, 1) and leaving (2, 10) gives 2 < 100.
      if (ty * ux < tx * uy) A = B;
    } else if (column) {
      if (tx * uy < ty * ux) A = B;
    } else {
      A.x = static_cast<int16_t>(A.x / 2 + B.x / 2);
      A.y = static_cast<int16_t>(A.y / 2 + B.y / 2);
    }
    B.kind = kSamplePlain;
    A.kind = kSampleCorner;
    int after = SampleNext(cx, b);
    // If a classified point follows b directly, b is deleted with the rest; otherwise it stays
    // behind as a plain point of the next stretch.
    int upTo = (after != b && !IsPlain(cx.at(after))) ? after : b;
    (void)first;
    return DeleteBetween(cx, a, upTo);
  });
}

// Takes two adjacent classified points on nearly one row or column and stretches the edge outwards
// over neighbours lying exactly on its ends' levels. With (0,0), (10,0), a (20,0), b (30,3),
// (40,3), (50,3) the outermost points become corners and the four between them go.
void JoinAxisRuns(SampleFitContext& cx) {
  if (Skip(cx)) return;
  WalkPairs(cx, [&](int a, int b) -> int {
    if (!DirectNext(cx, a, b)) return b;
    for (bool column : {true, false}) {
      const SamplePoint &A = cx.at(a), &B = cx.at(b);
      if (column ? !SameColumn(A, B) : !SameRow(A, B)) continue;
      auto lvl = [&](int k) { return column ? cx.at(k).x : cx.at(k).y; };
      auto run = [&](int k) { return column ? cx.at(k).y : cx.at(k).x; };
      int dir = run(b) > run(a) ? 1 : run(b) < run(a) ? -1 : 0;
      if (dir == 0) continue;
      int e = b, s = a;
      for (int g = 0; g < cx.count; ++g) {
        int n = SampleNext(cx, e);
        // The run must keep advancing strictly in the edge's direction, so a turn back ends it; s
        // and e must not meet either.
        if (n == e || n == s || lvl(n) != lvl(b) || (run(n) - run(e)) * dir <= 0) break;
        e = n;
      }
      for (int g = 0; g < cx.count; ++g) {
        int p = SamplePrev(cx, s);
        if (p == s || p == e || lvl(p) != lvl(a) || (run(s) - run(p)) * dir <= 0) break;
        s = p;
      }
      if (s == a && e == b) continue;
      cx.at(s).kind = kSampleCorner;
      cx.at(e).kind = kSampleCorner;
      int ns = DeleteBetween(cx, s, e);
      // The point after s is now e, and the walk goes on from there.
      return SampleNext(cx, ns);
    }
    return b;
  });
}

void DropShortEdges(SampleFitContext& cx) {
  if (Skip(cx)) return;
  WalkPairs(cx, [&](int a, int b) -> int {
    const SamplePoint &A = cx.at(a), &B = cx.at(b);
    if (PointDistance(A, B) >= 30) return b;
    int pa = SamplePrev(cx, a), nb = SampleNext(cx, b);
    bool pc = pa != a && !IsPlain(cx.at(pa)), nc = nb != b && !IsPlain(cx.at(nb));
    // Removes a jog in a nearly level edge: with (0,50), A (40,53) and B (60,55) the x values
    // advance steadily, so A goes. If the jog does not fit the edge before it, the edge after it
    // is tried and B goes instead.
    if (std::abs(A.y - B.y) <= 6) {
      if (pc && std::abs(cx.at(pa).y - A.y) <= 10 && StrictlyMonotone(cx.at(pa).x, A.x, B.x))
        return DeleteBetween(cx, pa, b) == pa ? SampleNext(cx, pa) : b;
      if (nc && std::abs(cx.at(nb).y - B.y) <= 10 && StrictlyMonotone(cx.at(nb).x, B.x, A.x)) {
        DeleteBetween(cx, a, nb);
        return a;
      }
    }
    // Column edges are held to 4 units throughout, where level ones are allowed 6 within the pair
    // and 10 to the neighbour.
    if (DirectNext(cx, a, b) ? SameColumn(A, B) : VerticalEdge(cx, a, b)) {
      if (pc && SameColumn(cx.at(pa), A) && StrictlyMonotone(cx.at(pa).y, A.y, B.y)) {
        DeleteBetween(cx, pa, b);
        return pa;
      }
      if (nc && SameColumn(cx.at(nb), B) && StrictlyMonotone(cx.at(nb).y, B.y, A.y)) {
        DeleteBetween(cx, a, nb);
        return a;
      }
    }
    return b;
  });
}

// Straightens at most one side of a stem per closed contour: a column stretch 40 to 129 long that
// still has points inside loses them when a clean, single-step column edge of similar length is
// found elsewhere on the contour.
void MatchStems(SampleFitContext& cx) {
  if (Skip(cx) || cx.closed == kSequenceOpen) return;
  bool done = false;
  WalkPairs(cx, [&](int r, int s) -> int {
    if (done) return -1;
    const SamplePoint &R = cx.at(r), &S = cx.at(s);
    int d = PointDistance(R, S);
    if (DirectNext(cx, r, s) || !SameColumn(R, S) || d < 40 || d > 129) return s;
    int len = std::abs(S.y - R.y);
    int h = s;
    for (int g = 0; g < cx.count; ++g) {
      int k = NextClassified(cx, h);
      if (k == h || h == r) break;
      const SamplePoint &H = cx.at(h), &K = cx.at(k);
      // The partner must line up with the stretch at one end within 4 units and differ from its
      // length by at most 17, so a stretch of 100 accepts 83 to 117.
      if (DirectNext(cx, h, k) && SameColumn(H, K) &&
          (std::abs(H.x - S.x) <= 4 || std::abs(K.x - R.x) <= 4) &&
          std::abs(std::abs(K.y - H.y) - len) <= 17 && h != s) {
        DeleteBetween(cx, r, s);
        done = true;
        return -1;
      }
      h = k;
      if (h == r) break;
    }
    return s;
  });
}

namespace {

// Holds indices into the context, which stay valid because balancing moves points and deletes
// none.
struct Edge {
  int a, b;
};

// Gives the points of a group of parallel edges one common level (y for horizontal edges).
void BalanceGroup(SampleFitContext& cx, const std::vector<Edge>& group, bool horizontal) {
  std::vector<int> pts;
  for (const Edge& e : group) {
    pts.push_back(e.a);
    pts.push_back(e.b);
  }
  auto level = [&](int k) -> int16_t& { return horizontal ? cx.at(k).y : cx.at(k).x; };
  if (!horizontal) {
    int64_t sum = 0;
    for (int k : pts) sum += level(k);
    int16_t mean = static_cast<int16_t>(sum / static_cast<int64_t>(pts.size()));
    for (int k : pts) level(k) = mean;
    return;
  }
  size_t left = 0, right = 0;
  // The outermost points of a horizontal group are set apart, since curves may join there; ties
  // keep the first one found.
  for (size_t k = 1; k < pts.size(); ++k) {
    if (cx.at(pts[k]).x < cx.at(pts[left]).x) left = k;
    if (cx.at(pts[k]).x > cx.at(pts[right]).x) right = k;
  }
  int64_t innerSum = 0, innerCount = 0, allSum = 0;
  for (size_t k = 0; k < pts.size(); ++k) {
    // The full sum is taken before the inner points are levelled, so the common mean below rests
    // on the original positions.
    allSum += level(pts[k]);
    if (k == left || k == right) continue;
    innerSum += level(pts[k]);
    ++innerCount;
  }
  if (innerCount == 0) return;
  int E = static_cast<int>(innerSum / innerCount);
  for (size_t k = 0; k < pts.size(); ++k)
    if (k != left && k != right) level(pts[k]) = static_cast<int16_t>(E);
  int16_t& m = level(pts[left]);
  int16_t& g = level(pts[right]);
  bool mNear = std::abs(m - E) < 3, gNear = std::abs(g - E) < 3;
  bool differ = std::abs(m - g) > 2;
  // Levels 100, 102, 103, 104 give an inner level of 102 with both ends within 2 of it, so all
  // four take the mean, 102.
  if (mNear && gNear) {
    int16_t mean = static_cast<int16_t>(allSum / static_cast<int64_t>(pts.size()));
    for (int k : pts) level(k) = mean;
  } else if (mNear || gNear) {
    int16_t& end = mNear ? m : g;
    int16_t other = mNear ? g : m;
    bool between = (m < E && E < g) || (g < E && E < m);
    end = static_cast<int16_t>(between || differ ? E : other);
  } else if (E >= m && E >= g) {
    if (differ) (m > g ? m : g) -= 1;
    else if (m == g) m = g;
    else (m > g ? m : g) = std::min(m, g);
  } else if (E <= m && E <= g) {
    if (differ) (m < g ? m : g) += 1;
    else (m < g ? m : g) = std::max(m, g);
  }
}

}  // namespace

void BalanceLines(SampleFitContext& cx) {
  const int tol = cx.params.penAngle;
  if (tol == 0 || cx.closed == kSequenceOpen || Skip(cx)) return;
  for (bool horizontal : {true, false}) {
    std::vector<Edge> edges;
    int a = FirstClassified(cx);
    const int start = a;
    for (int g = 0; g <= cx.count; ++g) {
      int b = NextClassified(cx, a);
      if (b == a) break;
      bool take = horizontal
                      ? HorizontalEdge(cx, a, b) ||
                            (ShallowHorizontalEdge(cx, a, b) && std::abs(cx.at(b).x - cx.at(a).x) > 120)
                      : VerticalEdge(cx, a, b) || (SteepStep(cx, a, b) && std::abs(cx.at(b).y - cx.at(a).y) > 120);
      if (take) edges.push_back({a, b});
      a = b;
      if (a == start) break;
    }
    std::vector<bool> grouped(edges.size(), false);
    auto level = [&](int k) { return horizontal ? cx.at(k).y : cx.at(k).x; };
    auto range = [&](const Edge& e) {
      int p = horizontal ? cx.at(e.a).x : cx.at(e.a).y, q = horizontal ? cx.at(e.b).x : cx.at(e.b).y;
      return std::pair<int, int>{std::min(p, q), std::max(p, q)};
    };
    for (size_t i = 0; i < edges.size(); ++i) {
      if (grouped[i]) continue;
      grouped[i] = true;
      std::vector<Edge> group{edges[i]};
      for (size_t j = i + 1; j < edges.size(); ++j) {
        if (grouped[j]) continue;
        const Edge& e = edges[j];
        // Levels are compared crosswise, the start of one edge with the end of the other, and one
        // match within the tolerance is enough.
        if (std::abs(level(e.a) - level(edges[i].b)) > tol && std::abs(level(e.b) - level(edges[i].a)) > tol)
          continue;
        // An edge that overlaps the last one in the group is left out but still marked, so it
        // cannot start a group of its own. Edges that merely touch, such as 0 to 50 and 50 to 90,
        // do not overlap.
        grouped[j] = true;
        auto last = range(group.back()), cur = range(e);
        bool overlap = cur.first < last.second && last.first < cur.second;
        if (!overlap) group.push_back(e);
      }
      if (group.size() >= 2) BalanceGroup(cx, group, horizontal);
    }
  }
}

void SquareFlatEdgeEnds(SampleFitContext& cx) {
  if (Skip(cx)) return;
  WalkPairs(cx, [&](int a, int b) -> int {
    for (bool horizontal : {true, false}) {
      if (horizontal ? !HorizontalEdge(cx, a, b) : !VerticalEdge(cx, a, b)) continue;
      auto run = [&](int k) -> int16_t& { return horizontal ? cx.at(k).x : cx.at(k).y; };
      const uint8_t extreme = horizontal ? kSampleHorizontalExtreme : kSampleVerticalExtreme;
      int g = run(a) < run(b) ? 1 : -1;
      int third = horizontal ? 4 : 2;
      // Pulls an end of the edge back into the edge when the adjoining curve carries on in the
      // same direction, and marks it as an extreme so that the curve leaves it along the edge. An
      // edge from x = 0 to 50 followed by a point at 80 with an angle of 20 ends at 49.
      auto treat = [&](int end, int from, int other, int sign, int thirdMove) {
        SamplePoint& E = cx.at(end);
        const SamplePoint& C = cx.at(other);
        int d = PointDistance(E, C);
        if (E.angle < 40 && std::abs(run(other) - run(end)) > 20 && Continues(run(from), run(end), run(other), 10)) {
          run(end) = static_cast<int16_t>(run(end) + sign);
          E.kind = (!horizontal && E.kind == kSampleHorizontalExtreme) ? kSampleCorner : extreme;
        } else if (d < 15 && Continues(run(from), run(end), run(other), 4)) {
          run(end) = static_cast<int16_t>(run(end) + 8 * sign);
          E.kind = extreme;
        } else if (E.angle < 60 && d < 25 && Continues(run(from), run(end), run(other), 8)) {
          run(end) = static_cast<int16_t>(run(end) + thirdMove * sign);
          E.kind = extreme;
        }
      };
      int c = NextClassified(cx, b);
      // Applies only where a curve with inner points adjoins; the sign moves b towards a, and
      // below a towards b.
      if (c != b && !DirectNext(cx, b, c)) treat(b, a, c, -g, third);
      int d = PrevClassified(cx, a);
      if (d != a && !DirectNext(cx, d, a)) treat(a, b, d, g, 4);
      break;
    }
    return b;
  });
}

void DropAxisTriples(SampleFitContext& cx) {
  if (Skip(cx)) return;
  WalkPairs(cx, [&](int a, int b) -> int {
    if (!DirectNext(cx, a, b)) return b;
    int c = SampleNext(cx, b);
    if (c == b || IsPlain(cx.at(c))) return b;
    const SamplePoint &A = cx.at(a), &B = cx.at(b), &C = cx.at(c);
    // Both offsets are measured from the middle point, so the outer two may differ by up to 4; y
    // values 10, 11, 12 count as one row.
    bool row = std::abs(A.y - B.y) <= 2 && std::abs(C.y - B.y) <= 2 && StrictlyMonotone(A.x, B.x, C.x);
    bool column = std::abs(A.x - B.x) <= 2 && std::abs(C.x - B.x) <= 2 && StrictlyMonotone(A.y, B.y, C.y);
    if (row || column) return DeleteBetween(cx, a, c);
    return b;
  });
}

void AutotraceCleanup(SampleFitContext& cx) {
  if (cx.count < 3) return;
  // Comes first because it needs extremes whose direct neighbours are still plain, and the corners
  // it makes take part in the passes after it.
  ValidateExtremes(cx);
  MergeClosePairs(cx, false);
  MergeClosePairs(cx, true);
  JoinAxisRuns(cx);
  DropShortEdges(cx);
  MatchStems(cx);
  if (cx.params.penAngle != 0) BalanceLines(cx);
  SquareFlatEdgeEnds(cx);
  // Comes last, when the moves and deletions above may have left three adjacent points in line.
  DropAxisTriples(cx);
}
