/*
 * Decides which samples become the joints between fitted curves, and thins and straightens the
 * sequence around them. A sample counts as classified once its kind is anything but plain: the
 * first steps mark weight extremes, corners and coordinate extremes, and the later ones delete,
 * move or demote points while walking between classified ones. Deletions lower cx.count and shift
 * the indices behind them, so a loop that goes on after one has to correct its own index.
 * ClassifyCorners stores the turn in angle, which InsertRun and MergeClosePoints read later.
 */
#include "geometry/fitting/sample_classify.h"

#include <algorithm>
#include <cstdlib>

#include "geometry/fitting/fit_measure.h"
#include "geometry/fitting/sample_sequence.h"
#include "geometry/fitting/tangent_table.h"

namespace {

bool IsCorner(const SamplePoint& p) { return p.kind == kSampleCorner; }
bool NotYetClassified(const SamplePoint& p) {
  return p.kind == kSamplePlain;
}
bool SharesAxis(const SamplePoint& a, const SamplePoint& b) { return a.x == b.x || a.y == b.y; }

// Folds the difference of two directions into 0..180: 350 and 10 degrees differ by 340, which is a
// turn of 20.
int TurnDegrees(SampleVector in, SampleVector out) {
  int d = std::abs(DirectionDegrees(out.x, out.y) - DirectionDegrees(in.x, in.y)) % 360;
  return d > 180 ? 360 - d : d;
}

bool Monotone(int a, int b, int c) { return (a <= b && b <= c) || (a >= b && b >= c); }

// Drops signs and zeroes a component that is more than five times smaller than the other: the
// other's truncated quotient by it above 5, which for a positive divisor is the other reaching
// six times it. A side of -32768 keeps its sign through the 16-bit absolute value and divides
// nothing above 5.
SampleVector AxisOnly(SampleVector v) {
  int16_t x = static_cast<int16_t>(std::abs(v.x)), y = static_cast<int16_t>(std::abs(v.y));
  if (x > 0 && y >= 6 * x)
    x = 0;
  else if (y > 0 && x >= 6 * y)
    y = 0;
  return {x, y};
}

}  // namespace

// Shortens a tapering end by lowering cx.count only. It walks back from the last point over
// weights that do not fall, then looks forward from there for the first point whose distance to
// the end is within half its weight, and cuts behind it.
void TrimWeightTail(SampleFitContext& cx) {
  if (cx.count < 3) return;
  const int last = cx.count - 1;
  auto& pts = *cx.points;
  int32_t bound = 32000;
  int stop = last, previous = -1;
  int16_t reached = pts[last].weight;
  // A tighter bound stops the walk nearer the end, at a weight no larger than before, so stop
  // moves one way only and the loop settles. The bound is two thirds of the weight reached,
  // rounded: 9 gives 19 / 3 = 6.
  while (stop != previous) {
    previous = stop;
    int i = last;
    reached = pts[last].weight;
    for (int k = 0; k < cx.count - 2; ++k) {
      int j = i - 1;
      if (pts[j].weight < reached || PointDistance(pts[j], pts[last]) > bound) break;
      reached = pts[j].weight;
      i = j;
    }
    stop = i;
    bound = (2 * int32_t{reached} + 1) / 3;
  }
  int i = stop + 1 > last ? last : stop + 1;
  int16_t w = pts[i].weight;
  while (i < last && w / 2 < PointDistance(pts[i], pts[last])) {
    ++i;
    w = pts[i].weight;
  }
  if (i >= last) i = cx.count - 2;
  int taken = i + 1;
  int16_t grow = PointDistance(pts[stop], pts[i]);
  while (taken < cx.count && pts[taken].weight == w) {
    int16_t d = PointDistance(pts[stop], pts[taken]);
    if (d <= grow) break;
    grow = d;
    ++taken;
  }
  cx.count = static_cast<int16_t>(std::max(taken, 2));
}

// Marks peaks and dips of the pen weight as smooth points. A swing counts only if it differs from
// the last marked extreme by more than a tenth of the largest weight, or half that with tightFit.
// With a largest weight of 200 and an extreme at 150, a dip to 135 is passed over and one to 120
// is marked.
void MarkWeightExtremes(SampleFitContext& cx) {
  auto& pts = *cx.points;
  int16_t top = 1;
  for (int i = 0; i < cx.count; ++i) {
    if (pts[i].weight <= 0) pts[i].weight = 1;
    top = std::max(top, pts[i].weight);
  }
  int threshold = top / 10;
  if (cx.params.tightFit) threshold /= 2;
  int reference = pts[0].weight;
  int i = 1;
  while (i < cx.count - 1) {
    int before = pts[i - 1].weight, here = pts[i].weight;
    if (here == before) {
      ++i;
      continue;
    }
    // A plateau starts at i; find its end and the direction after it.
    int s = i, e = i;
    while (e + 1 < cx.count && pts[e + 1].weight == here) ++e;
    if (e + 1 >= cx.count) break;
    int after = pts[e + 1].weight;
    bool minimum = before > here && after > here;
    bool maximum = before < here && after < here && s != 0;
    if ((minimum || maximum) && std::abs(here - reference) > threshold) {
      reference = here;
      // A short plateau gets one mark, at index 6 for 4 to 7. A long one, or one with an end
      // already classified, is marked at its plain ends instead.
      if (NotYetClassified(pts[s]) && NotYetClassified(pts[e]) &&
          PointDistance(pts[s], pts[e]) <= 2 * cx.params.mergeDistance) {
        pts[(s + e + 1) / 2].kind = kSampleSmooth;
      } else {
        if (NotYetClassified(pts[s])) pts[s].kind = kSampleSmooth;
        if (NotYetClassified(pts[e])) pts[e].kind = kSampleSmooth;
      }
    }
    i = e + 1;
  }
}

// Adds the first point behind a run of corners to that run: corner, corner, plain, plain becomes
// three corners and a plain. Clearing inRun keeps the added corner from spreading further.
void SpreadCornerRuns(SampleFitContext& cx) {
  auto& pts = *cx.points;
  bool inRun = false;
  for (int i = 0; i < cx.count; ++i) {
    if (IsCorner(pts[i])) {
      inRun = true;
    } else if (inRun) {
      pts[i].kind = kSampleCorner;
      inRun = false;
    }
  }
  if (cx.count > 0 && inRun) {
    // The run reached the last point: it is the corner that ends it.
    if (cx.closed != kSequenceOpen) pts[0].kind = kSampleCorner;
  }
}

// Makes a corner of any turn above cornerAngle. Without tangentFit it also looks for a right angle
// that the samples cut across in two points.
void ClassifyCorners(SampleFitContext& cx) {
  auto& pts = *cx.points;
  const bool exact = !cx.params.tangentFit;
  // The tangents of the next point, worked out for this one: they hold for it while no point's
  // place or kind has changed since (its angle is not read by them).
  bool aheadKnown = false;
  SampleVector aheadBack, aheadFwd;
  // The tangents of the points as they stand before the pass, told of every point it changes.
  TangentTable tangents(cx);
  for (int i = 0; i < cx.count; ++i) {
    SampleVector back = aheadKnown ? aheadBack : tangents.Backward(cx, i);
    SampleVector fwd = aheadKnown ? aheadFwd : tangents.Forward(cx, i);
    aheadKnown = false;
    int turn = TurnDegrees(back, fwd);
    pts[i].angle = static_cast<uint8_t>(turn);
    if (turn > cx.params.cornerAngle) {
      pts[i].kind = kSampleCorner;
      tangents.Changed(i);
    } else if (exact && i + 1 < cx.count) {
      SampleVector nextFwd = tangents.Forward(cx, i + 1), nextBack = tangents.Backward(cx, i + 1);
      SampleVector in = AxisOnly(back), out = AxisOnly(nextFwd);
      bool inSet = in.x != 0 || in.y != 0, outSet = out.x != 0 || out.y != 0;
      const bool level =
          inSet && outSet && in.x == 0 && out.y == 0 && fwd.y != 0 && nextBack.x != 0;
      if (level || (inSet && outSet && in.y == 0 && out.x == 0 && fwd.x != 0 && nextBack.y != 0)) {
        // The arrival at i along one axis and the departure from i + 1 along the other meet in one
        // corner. Going up to (0,9) and leaving level from (1,10), point i moves to (0,10). Point
        // i + 1 turns plain and is judged next with fresh tangents, as aheadKnown stays false.
        if (level)
          pts[i].y = pts[i + 1].y;
        else
          pts[i].x = pts[i + 1].x;
        pts[i].kind = kSampleCorner;
        pts[i].angle = 90;
        pts[i + 1].kind = kSamplePlain;
        tangents.Changed(i);
        tangents.Changed(i + 1);
      } else {
        aheadKnown = true;
        aheadBack = nextBack;
        aheadFwd = nextFwd;
      }
    }
  }
  // Two corners closer than twice the unit keep only the later one.
  for (int i = 0; i < cx.count; ++i) {
    if (!IsCorner(pts[i])) continue;
    int j = NextClassified(cx, i);
    if (j == i || !IsCorner(pts[j]) || PointDistance(pts[i], pts[j]) >= 2 * cx.unit) continue;
    if (cx.params.tangentFit && (i < 2 || IsCorner(pts[i - 2]))) continue;
    // The angle is halved until it is under cornerAngle, so that later tests do not see a sharp
    // turn at a plain point: with a limit of 40, 90 becomes 45 and then 22.
    pts[i].kind = kSamplePlain;
    while (pts[i].angle >= cx.params.cornerAngle && pts[i].angle > 0) pts[i].angle /= 2;
  }
  if (cx.closed == kSequenceOpen) SetEndKinds(cx);
}

void SetEndKinds(SampleFitContext& cx) {
  if (cx.count == 0) return;
  auto& pts = *cx.points;
  if (cx.closed == kSequenceOpen) {
    pts[0].kind = kSampleOpenEnd;
    pts[cx.count - 1].kind = kSampleOpenEnd;
  } else {
    pts[0].kind = pts[0].angle < cx.params.cornerAngle - 20 ? kSampleOpenEndSmallTurn : kSampleOpenEnd;
  }
}

// Turns the run s..e either into a line with classified ends, deleting what lies between, or into
// a single point of the given kind at its middle. Returns how many points were deleted; the scans
// subtract that from their index, which would otherwise skip points.
int InsertRun(SampleFitContext& cx, int s, int e, uint8_t kind) {
  auto& pts = *cx.points;
  const int thr = cx.runThreshold;
  const int16_t len = PointDistance(pts[s], pts[e]);
  const bool smooth = cx.params.smoothConnectors != 0;
  const bool longRun = smooth && len >= 3 * thr;
  bool flatEnds = kind != 0 && s + 2 < cx.count && e - 2 >= 0 && pts[s + 2].angle <= 15 &&
                  pts[e - 2].angle <= 15;
  bool line = kind == 0 || !NotYetClassified(pts[s]) || !NotYetClassified(pts[e]) || longRun ||
              (smooth && len >= thr && !flatEnds);
  if (line) {
    if (len <= cx.params.mergeDistance) return 0;
    // end refers to s or e themselves, so moving it also narrows the range deleted below. s goes
    // first and e is then checked against the new s, which keeps the two from crossing.
    auto makeEnd = [&](int& end, int inward) {
      if (!NotYetClassified(pts[end])) return;
      if (longRun && pts[end].angle <= 45) {
        int moved = end + 2 * inward;
        if (moved > s && moved < e && SharesAxis(pts[moved], pts[end])) end = moved;
        pts[end].kind = kSampleConnector;
      } else {
        pts[end].kind = kSampleCorner;
      }
    };
    makeEnd(s, +1);
    makeEnd(e, -1);
    int before = cx.count;
    if (e > s + 1) DeleteSamplesBetween(cx, s, e);
    return before - cx.count;
  }
  if (s == e) {
    for (int n : {SamplePrev(cx, s), SampleNext(cx, s)}) {
      if (n != s && IsCorner(pts[n]) && PointDistance(pts[n], pts[s]) <= cx.params.mergeDistance) {
        pts[n].kind = kSamplePlain;
        kind = kSampleCorner;
      }
    }
  }
  int m = SampleMid(cx, s, e);
  if (NotYetClassified(pts[m])) {
    pts[m].kind = kind;
    // The mark sits halfway between the ends, not at the sample's own place: (10,40) and (20,40)
    // give (15,40).
    pts[m].x = static_cast<int16_t>((int32_t{pts[s].x} + pts[e].x) / 2);
    pts[m].y = static_cast<int16_t>((int32_t{pts[s].y} + pts[e].y) / 2);
  }
  return 0;
}

namespace {

// One scan for extremes of one coordinate (x when kAlongX), towards larger values when kUpward.
// The axis and the sense are fixed for each of the four scans, so that the scan over every point
// does not test them again at each point.
template <bool kAlongX, bool kUpward>
void ScanExtremes(SampleFitContext& cx, bool judgeOpenEnd) {
  auto& pts = *cx.points;
  // While a candidate is held, moves back by no more than b are treated as noise. A unit of 1
  // gives b = 2.
  int b = 4 * cx.unit - 2;
  if (b <= 0) b = 2;
  auto value = [&](int i) { return kAlongX ? pts[i].x : pts[i].y; };
  auto across = [&](int i) { return kAlongX ? pts[i].y : pts[i].x; };
  auto towards = [&](int from, int to) { return kUpward ? to > from : to < from; };
  uint8_t kind = kAlongX ? kSampleVerticalExtreme : kSampleHorizontalExtreme;
  // A closed sequence still repeats its first point at its end: the point before the first is
  // the one before that, and the scan starts at the first point, which may begin an extreme.
  const bool seam = cx.closed != kSequenceOpen && cx.count > 3;
  auto before = [&](int i) { return i >= 1 ? i - 1 : seam ? cx.count - 2 : -1; };
  int s = 0, e = 0;
  // armed means that a value further along has been met since the last fall back, so s..e is a
  // candidate. With a unit of 1, the values 0, 5, 9, 9, 5 settle s..e on indices 2 to 3, and the
  // drop of 4 at index 4 has them judged.
  bool armed = false;
  // Across the seam the scan comes from the last point before the first whose value differs:
  // a run at the first point's value that starts before the seam begins its extreme there.
  int from = 0;
  if (seam) {
    from = cx.count - 2;
    while (from > 0 && value(from) == value(0)) --from;
  }
  int cv = cx.count > 0 ? value(from) : 0;
  // A candidate counts only if the path keeps its direction along the other axis; one that doubles
  // back there gets no mark.
  auto judge = [&]() {
    if (before(s) >= 0 && (Monotone(across(before(s)), across(s), across(e)) ||
                           (e + 1 < cx.count && e > s && Monotone(across(s), across(e), across(e + 1)))))
      return InsertRun(cx, s, e, kind);
    return 0;
  };
  for (int i = seam ? 0 : 1; i < cx.count; ++i) {
    int v = value(i);
    if (towards(cv, v)) {
      s = e = i;
      cv = v;
      armed = true;
    } else if (v == cv) {
      if (armed) e = i;
      else s = e = i;
    } else if (std::abs(v - cv) > b) {
      // Deleted points shift the rest down; after the subtraction i names the same point again,
      // and its value is read anew.
      if (armed) i -= judge();
      armed = false;
      s = e = i;
      cv = value(i);
    } else if (!armed) {
      s = e = i;
      cv = v;
    }
  }
  if (judgeOpenEnd && armed) judge();
}

}  // namespace

void InsertExtremes(SampleFitContext& cx) {
  ScanExtremes<false, true>(cx, false);
  ScanExtremes<false, false>(cx, false);
  ScanExtremes<true, false>(cx, cx.closed == kSequenceOpen);
  ScanExtremes<true, true>(cx, false);
}

namespace {

// The straight runs along one axis (points of one x when kAlongX), the axis fixed so that the
// scan over every point does not test it again at each point.
template <bool kAlongX>
void FindStraightRunsAlong(SampleFitContext& cx) {
  auto& pts = *cx.points;
  auto level = [&](int i) { return kAlongX ? pts[i].x : pts[i].y; };
  auto extent = [&](int i) { return kAlongX ? pts[i].y : pts[i].x; };
  int first = 0;
  for (int i = 1; i <= cx.count; ++i) {
    if (i < cx.count && level(i) == level(first)) continue;
    int last = i - 1;
    bool inside = false;
    // Classified points within three steps of an end do not block the run: for 10 to 20 only 14 to
    // 16 are checked.
    for (int k = first + 4; k <= last - 4; ++k) inside = inside || !NotYetClassified(pts[k]);
    if (last > first && std::abs(extent(last) - extent(first)) > cx.runThreshold && !inside) {
      i -= InsertRun(cx, first, last, kSampleCorner);
    }
    first = i;
  }
}

}  // namespace

void FindStraightRuns(SampleFitContext& cx) {
  FindStraightRunsAlong<false>(cx);
  FindStraightRunsAlong<true>(cx);
}

// Takes classified points a, b and c in turn and drops b where the stretch from a to c is flat
// within unit. b is deleted if it is the only sample between them, and otherwise turned plain. The
// result tells FitSamples whether another pass is worthwhile.
bool RemoveCollinear(SampleFitContext& cx) {
  auto& pts = *cx.points;
  if (cx.closed == kSequenceOpen && cx.count > 0) {
    if (NotYetClassified(pts[0])) pts[0].kind = kSampleCorner;
    if (NotYetClassified(pts[cx.count - 1])) pts[cx.count - 1].kind = kSampleCorner;
  }
  bool changed = false;
  int a = FirstClassified(cx);
  if (a < 0 || a >= cx.count || NotYetClassified(pts[a])) return false;
  int stopAt = a;
  for (int guard = 0; guard < 4 * cx.count + 8; ++guard) {
    int b = NextClassified(cx, a);
    if (b == a) break;
    int c = NextClassified(cx, b);
    if (c == b || c == a) break;
    bool bulges = false;
    int dev = ChordDeviation(cx, a, c, cx.unit, &bulges, true);
    bool keep;
    if (dev < cx.unit) {
      if (SampleNext(cx, a) == b && SampleNext(cx, b) == c) {
        DeleteSamplesBetween(cx, a, c);
        // Past the wrap b lies before a, so deleting it shifts a down by one.
        if (a > b) --a;
        c = SampleNext(cx, a);
        if (KindBits(pts[a].kind) == 2) pts[a].kind = kSampleCorner;
        if (KindBits(pts[c].kind) == 2) pts[c].kind = kSampleCorner;
      } else {
        pts[b].kind = kSamplePlain;
      }
      keep = false;
    } else {
      int64_t d2 = SegmentDistanceSquared(VectorOf(pts[a]), VectorOf(pts[c]), VectorOf(pts[b]));
      keep = d2 > 2 * int64_t{cx.unit} * cx.unit || SampleNext(cx, a) == b || SampleNext(cx, b) == c;
      if (!keep) pts[b].kind = kSamplePlain;
    }
    if (!keep) {
      changed = true;
      stopAt = a;
      if (c < 0 || c >= cx.count) break;
    }
    int nextA = keep ? b : NextClassified(cx, a);
    if (nextA == stopAt || nextA == a) break;
    a = nextA;
  }
  return changed;
}

// Goes along the edges between successive classified points: squares small jogs, levels edges
// nearly on an axis, merges ends that then coincide, and empties stretches flat enough to be
// lines. K is the largest offset that is corrected, J the length from which an edge counts as
// long.
bool SnapToAxes(SampleFitContext& cx) {
  auto& pts = *cx.points;
  const CurveFitParams& p = cx.params;
  const int K = p.snapOffset, J = p.jogLength;
  bool changed = false;
  int a = FirstClassified(cx);
  if (a >= cx.count || NotYetClassified(pts[a])) return false;
  const int first = a;
  for (int guard = 0; guard < 2 * cx.count + 4; ++guard) {
    int b = NextClassified(cx, a);
    if (b == a) break;
    int pi = SamplePrev(cx, a), ni = SampleNext(cx, b);
    SamplePoint &A = pts[a], &B = pts[b];
    const SamplePoint &P = pts[pi], &N = pts[ni];
    int dx = std::abs(B.x - A.x), dy = std::abs(B.y - A.y);
    int dxP = std::abs(A.x - P.x), dyP = std::abs(A.y - P.y);
    int dxN = std::abs(N.x - B.x), dyN = std::abs(N.y - B.y);
    // Squares a jog or straightens a near-axis edge; the vertical case, or the horizontal one
    // with the axes exchanged.
    auto snap = [&](bool vertical) {
      int d = vertical ? dx : dy, len = vertical ? dy : dx;
      int dP = vertical ? dxP : dyP, lP = vertical ? dyP : dxP;
      int dN = vertical ? dxN : dyN, lN = vertical ? dyN : dxN;
      auto across = [&](SamplePoint& q) -> int16_t& { return vertical ? q.x : q.y; };
      auto acrossOf = [&](const SamplePoint& q) { return vertical ? q.x : q.y; };
      auto along = [&](const SamplePoint& q) { return vertical ? q.y : q.x; };
      if (!(d > 0 && d <= K)) return;
      if (len < J) {
        // A short step between two long edges at right angles is folded into their corner. With K
        // = 2, J = 20, P (0,0), A (0,50), B (1,55) and N (40,55), B moves to (0,55). The second
        // branch is the mirror case and moves A.
        if (dP <= K && lP >= J && lN <= K && dN >= J && Monotone(along(P), along(A), along(B)) &&
            Monotone(acrossOf(N), across(B), across(A))) {
          across(B) = across(A);
          changed = true;
        } else if (lP <= K && dP >= J && dN <= K && lN >= J &&
                   Monotone(acrossOf(P), across(A), across(B)) && Monotone(along(N), along(B), along(A))) {
          across(A) = across(B);
          changed = true;
        }
      } else {
        int16_t middle = static_cast<int16_t>((int32_t{across(A)} + across(B)) / 2);
        // An end moves only if its neighbour is farther off than K and the edge to it leans more
        // than about 1 in 4 from this axis, so that a nearly parallel neighbour is not bent.
        if ((dxP > K || dyP > K) && dP > lP / 4) {
          across(A) = middle;
          changed = true;
        }
        if ((dxN > K || dyN > K) && dN > lN / 4) {
          across(B) = middle;
          changed = true;
        }
      }
    };
    if (dx < dy) snap(true);
    else snap(false);
    if (A.x == B.x && A.y == B.y) {
      // Both ends are on one spot, so b goes together with the samples before it, and a is tried
      // again with its new successor.
      DeleteSamplesBetween(cx, a, SampleNext(cx, b));
      if (a >= cx.count) a = cx.count - 1;
      changed = true;
      continue;
    }
    if (SampleNext(cx, a) != b) {
      int L = PointDistance(A, B);
      // The tolerance is a percentage of the length, capped: with lineTolerance 2 and
      // minLineLength 8, a length of 300 gives 6, while 600 gives 12, cut to 8. Shorter edges than
      // minLineLength get 0.
      int tol = L < p.minLineLength ? 0
                                    : std::min<int>((L * p.lineTolerance + 50) / 100,
                                                    p.minLineLength + 2 * (p.lineTolerance - 2));
      bool bulges = false;
      int dev = ChordDeviation(cx, a, b, tol, &bulges, p.flatAsLine != 0);
      if (dev <= tol && !bulges) {
        dx = std::abs(B.x - A.x);
        dy = std::abs(B.y - A.y);
        if (IsCorner(A) && IsCorner(B)) {
          if (dx > 0 && dx <= K && dy >= J) A.x = B.x = static_cast<int16_t>((A.x + B.x) / 2);
          if (dy > 0 && dy <= K && dx >= J) A.y = B.y = static_cast<int16_t>((A.y + B.y) / 2);
        }
        for (SamplePoint* end : {&A, &B}) {
          if (end->kind == kSampleHorizontalExtreme) {
            // An extreme keeps its kind only on a line flatter than 1 in 8: over 80 across, a rise
            // of 9 keeps it and one of 10 makes a corner.
            if (dy * 8 >= dx) end->kind = kSampleCorner;
          } else if (end->kind == kSampleVerticalExtreme) {
            if (dx * 8 >= dy) end->kind = kSampleCorner;
          } else if (KindBits(end->kind) == 2) {
            end->kind = kSampleCorner;
          }
        }
        DeleteSamplesBetween(cx, a, b);
        changed = true;
      }
    }
    int next = NextClassified(cx, a);
    if (next == first || next == a || next <= a) break;
    a = next;
  }
  return changed;
}

namespace {

// In a weighted sequence q passes if its weight is within an eighth of the mean of the other two,
// 88 to 112 for 80 and 120, or if it lies within half a neighbour's weight of that neighbour.
bool WeightTest(const SampleFitContext& cx, const SamplePoint& x, const SamplePoint& q,
                const SamplePoint& y) {
  if (!cx.weighted) return true;
  int mean = (x.weight + y.weight) / 2;
  if (std::abs(q.weight - mean) <= mean / 8) return true;
  return PointDistance(q, x) <= x.weight / 2 || PointDistance(q, y) <= y.weight / 2;
}

}  // namespace

// Joins classified points no farther apart than mergeDistance. The result lands in slot c, q and
// what lies between are deleted, and c is searched again after each merge that removed points.
void MergeClosePoints(SampleFitContext& cx) {
  auto& pts = *cx.points;
  const CurveFitParams& p = cx.params;
  const int md = p.mergeDistance;
  int classified = 0;
  for (int i = 0; i < cx.count; ++i) classified += !NotYetClassified(pts[i]);
  if (classified < 2) SetEndKinds(cx);
  for (int c = 0; c < cx.count; ++c) {
    if (NotYetClassified(pts[c])) continue;
    bool restart = true;
    while (restart) {
      restart = false;
      int q = c;
      for (int step = 0; step < 6; ++step) {
        int nq = SampleNext(cx, q);
        if (nq == q || nq == c) break;
        q = nq;
        if (NotYetClassified(pts[q])) continue;
        if (PointDistance(pts[c], pts[q]) > md) break;
        int prevC = SamplePrev(cx, c);
        // An anchored point ends an edge longer than md to a classified neighbour, or starts an
        // open sequence; moving it would tilt that edge or shift the start.
        bool cAnchored =
            (cx.closed == kSequenceOpen && c == 0) ||
            (prevC != c && !NotYetClassified(pts[prevC]) && PointDistance(pts[prevC], pts[c]) > md);
        int r = SampleNext(cx, q);
        bool qAnchored = r != q && !NotYetClassified(pts[r]) && PointDistance(pts[q], pts[r]) > md;
        if (cx.closed == kSequenceOpen && q == cx.count - 1) {
          if (!p.tightFit) {
            // C and the points up to Q go; Q stays as the end.
            pts.erase(pts.begin() + c, pts.begin() + q);
            cx.count = static_cast<int16_t>(cx.count - (q - c));
          }
          break;
        }
        bool merged = false;
        SamplePoint &C = pts[c], &Q = pts[q];
        const SamplePoint& R = pts[r];
        bool turns = (C.x == Q.x && Q.y == R.y) || (C.y == Q.y && Q.x == R.x);
        if (r != q && !NotYetClassified(R) && !cAnchored && turns && PointDistance(Q, R) <= md &&
            WeightTest(cx, C, Q, R)) {
          C = Q;
          merged = true;
        } else {
          SampleVector bt = BackwardTangent(cx, c), ft = ForwardTangent(cx, q);
          // Arriving vertically and leaving level, the two meet at C's x and Q's y: (10,48) and
          // (12,50) become (10,50). The last branch is the opposite case and gives (12,48).
          if (bt.x == 0 && ft.y == 0 && !qAnchored) {
            C.y = Q.y;
            merged = true;
          } else if (bt.y != 0 || ft.x != 0 || qAnchored) {
            if (!WeightTest(cx, C, Q, C)) continue;
            if (cAnchored && qAnchored) continue;
            // An anchored point wins; with neither anchored the gentler turn wins, and C on a tie.
            bool keepQ = qAnchored || (!cAnchored && Q.angle < C.angle);
            SamplePoint kept = keepQ ? Q : C;
            kept.weight = std::max(C.weight, Q.weight);
            if (p.snapAxes && !cAnchored && !qAnchored && kept.angle != 90 && SharesAxis(C, Q)) {
              kept.x = static_cast<int16_t>(C.x / 2 + Q.x / 2);
              kept.y = static_cast<int16_t>(C.y / 2 + Q.y / 2);
            }
            C = kept;
            merged = true;
          } else {
            C.x = Q.x;
            merged = true;
          }
        }
        if (merged) {
          const int before = cx.count;
          int after = SampleNext(cx, q);
          if (after == q || after == c) {
            DeleteSamplesBetween(cx, c, 0);
          } else {
            DeleteSamplesBetween(cx, c, after);
            if (after < c) c -= after;  // the points before the wrapped end went as well
          }
          if (c >= cx.count) c = cx.count - 1;
          // The search starts again only when the merge removed points; otherwise it would
          // meet the same pair again.
          restart = cx.count < before;
          break;
        }
      }
    }
  }
  classified = 0;
  for (int i = 0; i < cx.count; ++i) classified += !NotYetClassified(pts[i]);
  // With a single joint left, a second is added away from it: the first point if the joint lies in
  // about the middle half, otherwise the middle point.
  if (classified <= 1 && cx.count > 0) {
    int mid = SampleMid(cx, 0, cx.count - 1);
    int from = std::max(0, mid - cx.count / 4);
    int to = std::min<int>(cx.count - 1, from + 2 * (cx.count / 4));
    bool middle = false;
    for (int i = from; i <= to; ++i) middle = middle || !NotYetClassified(pts[i]);
    if (middle) pts[0].kind = kSampleCorner;
    else pts[mid].kind = kSampleCorner;
  }
}

// A point whose KindBits are 1 turns smooth only if both its tangents have a direction; a zero
// tangent on either side leaves it as it is.
void SmoothConnectors(SampleFitContext& cx) {
  auto& pts = *cx.points;
  for (int i = 0; i < cx.count; ++i) {
    if (KindBits(pts[i].kind) != 1) continue;
    SampleVector b = BackwardTangent(cx, i), f = ForwardTangent(cx, i);
    if ((b.x || b.y) && (f.x || f.y)) pts[i].kind = kSampleSmooth;
  }
}
