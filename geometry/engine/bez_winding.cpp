#include "geometry/engine/bez_winding.h"

#include <algorithm>
#include <cmath>

#include "geometry/engine/bez_contour.h"
#include "geometry/engine/bez_curve.h"
#include "geometry/engine/bez_numerics.h"
#include "geometry/engine/bez_path.h"

namespace {

using CrossingCounter = void (*)(const BezCurve& k, double x, double y, int* counter, int depth);

// Whether the piece's control points all lie above, below or right of the point, so that it
// cannot cross the ray from (x, y) towards -x.
bool MissesRay(const BezCurve& k, double x, double y) {
  const BezBox box = BezCurveBox(k);  // its sides chosen as std::min and std::max of a list
  return (y < box.min_y) | (y > box.max_y) |
         (x < box.min_x);  // without branches: no side is likelier
}

// +1 above the ray's line, -1 below, 0 on it: a piece from p to q crosses it by half steps.
int SideOf(const BezPoint& p, double y) {
  return p.y > y ? 1 : (p.y < y ? -1 : 0);
}

// Both counts judge the same leaf pieces by their chords: a piece is halved until it is 17
// halvings deep or its ends are closer than half the tolerance. Counts both halves of a piece
// that is not a leaf with `count` and answers true; answers false for a leaf.
bool CountHalves(const BezCurve& k, double x, double y, int* counter, int depth,
                 CrossingCounter count) {
  const bool short_chord = std::fabs(k.p0.x - k.p3.x) < kBezEpsilon / 2.0 &&
                           std::fabs(k.p0.y - k.p3.y) < kBezEpsilon / 2.0;
  if (depth >= 17 || short_chord) return false;
  BezCurve left;
  BezCurve right;
  BezierSplitDouble(0.5, k, &left, &right);
  count(left, x, y, counter, depth + 1);
  count(right, x, y, counter, depth + 1);
  return true;
}

// Walks a contour's segments, straightened where they are lines, and halves the crossing
// count the given counter adds up (each crossing counts two half steps).
int ContourWindingWith(const BezContour* contour, double x, double y, CrossingCounter count) {
  if (contour == nullptr || contour->first == nullptr) return 0;
  const BezBox& b = contour->bounds;
  if (x < b.min_x || x > b.max_x || y < b.min_y || y > b.max_y) return 0;
  int counter = 0;
  BezPoint previous = contour->first->end;
  for (const BezSegment* s = contour->first->next; s != nullptr; s = s->next) {
    BezCurve k = BezSegmentCurveFrom(previous, s);
    BezCurveStraighten(&k);
    // Both counters add nothing for a segment that misses the ray: most do, and are passed
    // over here without the call through the pointer.
    if (!MissesRay(k, x, y)) count(k, x, y, &counter, 0);
    previous = s->end;
  }
  return counter / 2;
}

// The sum of the contours' windings, each counted with the given counter.
int16_t PathWindingWith(const BezPath* path, double x, double y, CrossingCounter count) {
  int sum = 0;
  for (const BezContour* c = path->first; c != nullptr; c = c->next) {
    sum += ContourWindingWith(c, x, y, count);
  }
  return static_cast<int16_t>(sum);
}

}  // namespace

void BezCurveCrossings(const BezCurve& k, double x, double y, int* counter, int depth) {
  if (MissesRay(k, x, y)) return;
  // A piece wholly left of the point whose control points rise (or fall) in turn splits into
  // pieces that do too: their half crossings add up to what its ends give, with no splitting.
  const bool rising = k.p0.y <= k.p1.y && k.p1.y <= k.p2.y && k.p2.y <= k.p3.y;
  const bool falling = k.p0.y >= k.p1.y && k.p1.y >= k.p2.y && k.p2.y >= k.p3.y;
  if ((rising || falling) && x > std::max({k.p0.x, k.p1.x, k.p2.x, k.p3.x})) {
    *counter += SideOf(k.p3, y) - SideOf(k.p0, y);
    return;
  }
  if (CountHalves(k, x, y, counter, depth, BezCurveCrossings)) return;
  int w = 0;
  if (k.p3.y > k.p0.y) {
    w = (k.p0.y < y ? 1 : 0) + (y < k.p3.y ? 1 : 0);
  } else if (k.p3.y < k.p0.y) {
    w = -((k.p3.y < y ? 1 : 0) + (y < k.p0.y ? 1 : 0));
  }
  if ((k.p0.x + k.p3.x) / 2.0 < x) *counter += w;
}

int BezContourWinding(const BezContour* contour, double x, double y) {
  return ContourWindingWith(contour, x, y, BezCurveCrossings);
}

int16_t BezPathWinding(const BezPath* path, double x, double y) {
  return PathWindingWith(path, x, y, BezCurveCrossings);
}

void BezCurveCrossingsExact(const BezCurve& k, double x, double y, int* counter, int depth) {
  if (MissesRay(k, x, y)) return;
  const int w = SideOf(k.p3, y) - SideOf(k.p0, y);
  if (x > std::max({k.p0.x, k.p1.x, k.p2.x, k.p3.x})) {
    // Every leaf chord lies left of the point; their half crossings add up to the ends'.
    *counter += w;
    return;
  }
  if (CountHalves(k, x, y, counter, depth, BezCurveCrossingsExact)) return;
  if (w == 0) return;
  double crossing_x;
  if (k.p0.y == y) {
    crossing_x = k.p0.x;
  } else if (k.p3.y == y) {
    crossing_x = k.p3.x;
  } else {
    crossing_x = k.p0.x + (y - k.p0.y) * (k.p3.x - k.p0.x) / (k.p3.y - k.p0.y);
  }
  if (crossing_x < x) *counter += w;
}

int16_t BezPathWindingExact(const BezPath* path, double x, double y) {
  return PathWindingWith(path, x, y, BezCurveCrossingsExact);
}

namespace {

bool Inside(const BezContour* contour, BezPoint p) {
  return BezContourWinding(contour, p.x, p.y) != 0;
}

}  // namespace

int BezContourOrientation(const BezContour* contour) {
  if (contour == nullptr || contour->first == nullptr || contour->segment_count < 2) {
    return kBezUndetermined;
  }
  int step = std::max(contour->segment_count / 2, 1);
  for (;;) {
    int votes = 0;
    int sum = 0;
    bool restart = false;
    const BezSegment* segment = contour->first;
    BezPoint previous_end = segment->end;
    while (segment->next != nullptr) {
      // Advance by `step` segments, fewer at the end of the contour.
      for (int i = 0; i < step && segment->next != nullptr; ++i) {
        previous_end = segment->end;
        segment = segment->next;
      }
      if (segment->end == previous_end && segment->c1 == segment->c2 && segment->next != nullptr) {
        previous_end = segment->end;
        segment = segment->next;
      }
      BezCurve k = BezSegmentCurveFrom(previous_end, segment);
      BezPoint left;
      BezPoint right;
      if (!BezCurveProbePoints(&k, &left, &right, 0.5, 0.0)) continue;
      const bool right_in = Inside(contour, right);
      const bool left_in = Inside(contour, left);
      if (right_in == left_in) {
        if (step < 2) continue;
        step = 1;
        restart = true;
        break;
      }
      sum += right_in ? 1 : -1;
      ++votes;
    }
    if (restart) continue;
    if (votes == 0 || votes != std::abs(sum)) return kBezUndetermined;
    return sum < 0 ? kBezCounterclockwise : kBezClockwise;
  }
}

int BezPathCommonOrientation(BezPath* path) {
  if (!BezPathCheck(path)) return kBezUndetermined;
  if (path->first == nullptr) return kBezUndetermined;
  const int common = BezContourOrientation(path->first);
  for (const BezContour* c = path->first->next; c != nullptr; c = c->next) {
    if (BezContourOrientation(c) != common) return kBezUndetermined;
  }
  return common;
}

bool BezContourIsHollow(const BezContour* contour, double d) {
  if (contour == nullptr || contour->first == nullptr || contour->segment_count < 2) return true;
  const double r = std::fabs(d);
  BezPoint previous = contour->first->end;
  for (const BezSegment* s = contour->first->next; s != nullptr; previous = s->end, s = s->next) {
    BezCurve k = BezSegmentCurveFrom(previous, s);
    if (BezCurveWithin(k, r)) continue;
    // A segment without probe points at a third of its way is passed over whole.
    for (double t : {1.0 / 3.0, 2.0 / 3.0}) {
      BezCurve probe = k;
      BezPoint left;
      BezPoint right;
      if (!BezCurveProbePoints(&probe, &left, &right, t, r)) break;
      if (Inside(contour, left) != Inside(contour, right)) return false;
    }
  }
  return true;
}

int BezChooseTurn(const BezCurve& incoming, int n, const BezCurve* outgoing, BezPoint j,
                  bool leftmost) {
  if (n == 1) return 0;
  if (n <= 0) return kBezNoTurn;
  double shortest = BezApproxLength(incoming);
  for (int i = 0; i < n; ++i) shortest = std::min(shortest, BezApproxLength(outgoing[i]));
  double d = std::max(shortest / 10.0, 4.0 * kBezEpsilon);
  int best = kBezNoTurn;
  for (int attempt = 1; attempt <= 8; ++attempt) {
    d *= 2.0;
    BezPoint a_point;
    BezCurvePointBack(incoming, d, &a_point);
    const BezPoint a = BezVecSub(a_point, j);
    best = kBezNoTurn;
    int best_key = 0;
    BezPoint best_vec{0, 0};
    bool ambiguous = false;
    for (int i = 0; i < n; ++i) {
      BezPoint c_point;
      BezCurvePointBack(outgoing[i], d, &c_point);
      const BezPoint c = BezVecSub(c_point, j);
      // cr: sign of c.x*a.y - a.x*c.y; dt: sign of a.c.
      const int cr = BezCrossSign(a.x, a.y, c.x, c.y);
      const int dt = BezCrossSign(-a.y, a.x, c.x, c.y);
      if (dt == 1 && cr == 0) {
        ambiguous = true;
        if (leftmost && attempt >= 8) return i;
        continue;
      }
      const int key = dt == 1 ? 2 * cr : cr;
      if (best == kBezNoTurn) {
        best = i;
        best_key = key;
        best_vec = c;
        continue;
      }
      if ((leftmost && key > best_key) || (!leftmost && key < best_key)) {
        best = i;
        best_key = key;
        best_vec = c;
      } else if (key == best_key) {
        const BezPoint b = best_vec;
        const int t = BezCrossSign(b.x, b.y, c.x, c.y);
        if (t == 0) ambiguous = true;
        if ((!leftmost && t == 1) || (leftmost && t != 1)) {
          best = i;
          best_vec = c;
        }
      }
    }
    if (!ambiguous) break;
  }
  return best;
}
