#include "geometry/engine/bez_stroke.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/engine/bez_contour.h"
#include "geometry/engine/bez_curve.h"
#include "geometry/engine/bez_numerics.h"
#include "geometry/engine/bez_offset.h"
#include "geometry/engine/bez_path.h"
#include "geometry/engine/bez_relation.h"
#include "geometry/engine/bez_winding.h"
#include "geometry/engine/overlap.h"

namespace {

bool IsClosed(const BezContour* c) {
  return c->last->end == c->first->end;
}

bool Shrinks(int direction, double d) {
  return (direction == kBezClockwise && d < 0.0) || (direction == kBezCounterclockwise && d > 0.0);
}

BezPoint PointAlong(BezPoint direction, double length, BezPoint from) {
  BezPoint out;
  BezOffsetAlong(direction.x, direction.y, length, from.x, from.y, &out);
  return out;
}

double HalfWidthOr(double width, double h) {
  return width != 0.0 ? width / 2.0 : h;
}

// Takes the head contour out of a path (the caller owns it then).
BezContour* TakeHead(BezPath* path) {
  BezContour* c = path->first;
  if (c == nullptr) return nullptr;
  path->first = c->next;
  c->next = nullptr;
  --path->contour_count;
  return c;
}

// Moves every contour of `from` to the head of `to` (each in turn, so their order reverses).
void MoveContoursToHead(BezPath* from, BezPath* to) {
  while (BezContour* moved = TakeHead(from)) {
    moved->next = to->first;
    to->first = moved;
    ++to->contour_count;
  }
  BezPathComputeBounds(to);
}

// A scratch path of one contour: a moveto at `start`, then copies of the segments after
// `after` up to and including `last`, wrapping from the contour's last segment to its first.
BezPath* CopyRun(const BezContour* c, BezPoint start, const BezSegment* after, const BezSegment* last) {
  BezPath* p = BezPathNew();
  BezPathMoveTo(p, start.x, start.y);
  const BezSegment* s = after;
  for (int32_t guard = 0; guard < c->segment_count; ++guard) {
    s = BezContourNextWrapped(c, s);
    BezPathCurveTo(p, s->c1.x, s->c1.y, s->c2.x, s->c2.y, s->end.x, s->end.y);
    if (s == last) break;
  }
  return p;
}

double BoxSize(const BezBox& b) {
  return (b.max_x - b.min_x) + (b.max_y - b.min_y);
}

// c takes over the head contour of `from`: its segments, bounds and counts.
void TakeOver(BezContour* c, BezPath* from) {
  BezContour* source = from->first;
  BezSegment* old = c->first;
  c->first = source->first;
  c->last = source->last;
  c->segment_count = source->segment_count;
  c->bounds = source->bounds;
  source->first = nullptr;
  source->last = nullptr;
  source->segment_count = 0;
  while (old != nullptr) {
    BezSegment* next = old->next;
    delete old;
    old = next;
  }
}

// Whether the loop M must go: decides by its orientation against the contour's, by its size,
// and by whether any of its edges bounds the contour's fill.
bool LoopGoes(const BezContour* c, const BezContour* m, int direction, double tol,
              const BezContour* source, bool shrinking, bool* keep) {
  int orientation = kBezUndetermined;
  if (BezContourClosedDistinct(m)) {
    // The orientation of the loop alone.
    orientation = BezContourOrientation(m);
  }
  bool remove = false;
  *keep = false;
  if (direction != kBezUndetermined && shrinking) {
    if (orientation != kBezUndetermined && orientation != direction) remove = true;
    if (orientation == direction) {
      *keep = true;
      if (source != nullptr) {
        for (const BezSegment* s = m->first; s != nullptr; s = s->next) {
          if (BezContourWinding(source, s->end.x, s->end.y) == 0) {
            *keep = false;
            remove = true;
            break;
          }
        }
      }
    }
  }
  const double r = std::fabs(tol);
  const bool tiny = (m->bounds.max_x - m->bounds.min_x) < r && (m->bounds.max_y - m->bounds.min_y) < r;
  if (!remove && orientation == kBezUndetermined) remove = tiny || BezContourIsHollow(m, tol);
  if (!remove) {
    BezPoint previous = m->first->end;
    for (const BezSegment* s = m->first->next; s != nullptr; previous = s->end, s = s->next) {
      remove = true;
      BezCurve k{previous, s->c1, s->c2, s->end};
      BezPoint left;
      BezPoint right;
      if (!BezCurveProbePoints(&k, &left, &right, 0.5, kBezEpsilon)) continue;
      const int w1 = BezContourWinding(c, left.x, left.y);
      const int w2 = BezContourWinding(c, right.x, right.y);
      if (std::max(std::abs(w1), std::abs(w2)) < 2 && (w1 == 0 || w2 == 0)) {
        remove = false;
        break;
      }
    }
  }
  return remove;
}

// A segment of a contour and its end, kept side by side in a list for the walk over pairs.
struct SegmentEnd {
  BezPoint end;
  BezSegment* segment;
};

// The first place from `from` on, before `count`, whose end is near p (`count` when none is):
// the scan over the pairs, kept apart so that it runs in registers.
size_t NextNear(const SegmentEnd* list, size_t from, size_t count, BezPoint p) {
  constexpr double kNear = 3.0 * kBezEpsilon;
  while (from < count && !(std::fabs(p.x - list[from].end.x) < kNear && std::fabs(p.y - list[from].end.y) < kNear)) {
    ++from;
  }
  return from;
}

// One pass over the pairs of segments of c; answers whether c changed. The pairs are walked
// over a list of the segments' ends (no contour is changed until a pass ends), not along the
// contour's links once for every segment.
bool ResolveOneLoop(BezPath* path, BezContour* c, int direction, double tol,
                    const BezContour* source, bool shrinking) {
  thread_local std::vector<SegmentEnd> ends;
  ends.clear();
  for (BezSegment* s = c->first->next; s != nullptr; s = s->next) ends.push_back({s->end, s});
  const SegmentEnd* const list = ends.data();
  const size_t count = ends.size();
  for (size_t i = 0; i < count; ++i) {
    const BezPoint p = list[i].end;
    for (size_t k = NextNear(list, i + 1, count, p); k < count; k = NextNear(list, k + 1, count, p)) {
      const BezPoint q = list[k].end;
      BezSegment* s = list[i].segment;
      BezSegment* w = list[k].segment;
      BezPath* l = CopyRun(c, p, w, s);
      BezPath* m = CopyRun(c, q, s, w);
      if (l->first == nullptr || m->first == nullptr ||
          BoxSize(m->first->bounds) > BoxSize(l->first->bounds)) {
        std::swap(l, m);
      }
      bool changed = false;
      if (l->first != nullptr && m->first != nullptr) {
        bool keep = false;
        const bool remove = LoopGoes(c, m->first, direction, tol, source, shrinking, &keep);
        if (remove || keep) {
          TakeOver(c, l);
          BezBoxUnion(&path->bounds, c->bounds);
          if (!remove) {
            BezContour* loop = TakeHead(m);
            loop->next = c->next;
            c->next = loop;
            ++path->contour_count;
            BezBoxUnion(&path->bounds, loop->bounds);
          }
          changed = true;
        }
      }
      BezPathFree(l);
      BezPathFree(m);
      if (changed) return true;
    }
  }
  return false;
}

bool Near(BezPoint p, BezPoint q) {
  constexpr double kNear = 3.0 * kBezEpsilon;
  return std::fabs(p.x - q.x) < kNear && std::fabs(p.y - q.y) < kNear;
}

// Appends to `loops` the closed contours a closed contour splits into at the points it visits
// twice (its crossings become such points first), each loop turned counterclockwise, and to
// `cuts` the points where it was split. Pen widths travel with their segments; loops smaller
// than the tolerance are dropped.
void SplitIntoLoops(const BezContour* contour, BezPath* loops, std::vector<BezPoint>* cuts) {
  BezPath* copy = BezPathNew();
  BezContourAppendTo(copy, contour);
  BezContour* c = copy->first;
  BezContourSplitCrossingsWithin(c, c->segment_count);
  // The points reached so far that no loop has taken, each with the segment arriving there.
  struct Step {
    BezPoint at;
    const BezSegment* arriving;
  };
  std::vector<Step> open{{c->first->end, c->first}};
  for (const BezSegment* s = c->first->next; s != nullptr; s = s->next) {
    open.push_back({s->end, s});
    for (size_t i = open.size() - 1; i-- > 0;) {
      if (!Near(open[i].at, s->end)) continue;
      const BezPoint start = open[i].at;
      if (i != 0 || s->next != nullptr) cuts->push_back(start);  // else the contour's own end
      BezPathSetWidth(loops, open[i].arriving->width);
      BezPathMoveTo(loops, start.x, start.y);
      for (size_t k = i + 1; k < open.size(); ++k) {
        const BezSegment* t = open[k].arriving;
        // The loop's last segment ends exactly on its start.
        const BezPoint end = k + 1 == open.size() ? start : t->end;
        const BezPoint c1 = t->c1 == t->end ? end : t->c1;
        const BezPoint c2 = t->c2 == t->end ? end : t->c2;
        BezPathSetWidth(loops, t->width);
        BezPathCurveTo(loops, c1.x, c1.y, c2.x, c2.y, end.x, end.y);
      }
      BezContour* loop = loops->first;
      const BezBox& b = loop->bounds;
      if (b.max_x - b.min_x < kBezEpsilon && b.max_y - b.min_y < kBezEpsilon) {
        loops->first = loop->next;
        loop->next = nullptr;
        --loops->contour_count;
        BezContourFree(loop);
      } else if (BezContourOrientation(loop) == kBezClockwise) {
        BezContourReverse(loop);
      }
      open.resize(i + 1);
      break;
    }
  }
  BezPathFree(copy);
  loops->pen_width = 0.0;
}

// The stroke of a closed contour that crosses itself: every loop it makes is stroked on its
// own, so that edges inside its fill keep their ring and counters stay open, and the rings
// are united into contours that do not overlap, turned like the source. The corners the split
// makes at the crossings are beveled: the source runs on through them, and a bevel stays
// inside the ring of the edges that cross there, where a miter would stick out.
void StrokeCrossingContour(BezContour* contour, BezPath* target, double h, int join,
                           double miter_limit, bool clean) {
  BezPath* loops = BezPathNew();
  std::vector<BezPoint> cuts;
  SplitIntoLoops(contour, loops, &cuts);
  BezPath* rings = BezPathNew();
  for (BezContour* loop = loops->first; loop != nullptr; loop = loop->next) {
    BezContourStrokeOutline(loop, rings, h, join, miter_limit, clean, kBezCapButt, cuts);
  }
  BezPathFree(loops);
  rings->non_zero = 1;
  BezPath* united = rings->first != nullptr ? OverlapResolve(rings, kFillNonZero, 0) : nullptr;
  BezPathFree(rings);
  if (united == nullptr) return;
  // Filled contours come out clockwise.
  if (BezContourOrientation(contour) == kBezCounterclockwise) BezPathReverseAll(united);
  MoveContoursToHead(united, target);
  BezPathFree(united);
}

}  // namespace

void BezContourResolveLoops(BezPath* path, BezContour* c, int direction, double tol,
                            const BezContour* source, bool shrinking) {
  int budget = c->segment_count;
  while (budget > 0 && c->first != nullptr &&
         ResolveOneLoop(path, c, direction, tol, source, shrinking)) {
    --budget;
  }
}

void BezContourCleanOffset(BezPath* path, int direction, double d, const BezContour* source) {
  BezContour* c = path->first;
  if (c == nullptr || c->first == nullptr) return;
  // Offsets cross themselves also between segments far apart (across the neck of a shape
  // narrower than the offset), so every pair of segments is tested.
  BezContourSplitCrossingsWithin(c, c->segment_count);
  BezContourResolveLoops(path, c, direction, d / 10.0, source, Shrinks(direction, d));
}

void BezContourStrokeOutline(BezContour* contour, BezPath* target, double h, int join,
                             double miter_limit, bool clean, int cap,
                             std::span<const BezPoint> bevel_at) {
  if (!(h > 0.0) || contour->segment_count < 2) return;
  BezPath* tmp = BezPathNew();
  const bool closed = IsClosed(contour);
  const int direction = closed ? BezContourOrientation(contour) : kBezClockwise;
  const BezContour* before = target->first;
  BezContourOffset(contour, target, h, join, miter_limit, clean, direction, true, bevel_at);
  BezContourOffset(contour, tmp, -h, join, miter_limit, clean, direction, true, bevel_at);
  const bool outer_made = target->first != before && target->first != nullptr;
  if (!closed && outer_made && tmp->first != nullptr) {
    BezPathReverseAll(tmp);
    BezContour* out = target->first;
    BezContour* back = tmp->first;
    if (cap == kBezCapSquare || cap == kBezCapRound) {
      // At the source's end.
      const BezSegment* last = contour->last;
      const BezPoint before_end = BezSegmentStart(contour, last);
      const BezPoint from = last->c2 != last->end ? last->c2 : (last->c1 != last->end ? last->c1 : before_end);
      const BezPoint t_end = BezVecSub(last->end, from);
      double w = HalfWidthOr(last->width, h);
      double e = cap == kBezCapSquare ? w : 4.0 * w / 3.0;
      BezPoint e1 = PointAlong(t_end, e, out->last->end);
      BezPoint e2 = PointAlong(t_end, e, back->first->end);
      if (cap == kBezCapRound) {
        back->first->c1 = e1;
        back->first->c2 = e2;
        BezBoxExtend(&back->bounds, e1);
        BezBoxExtend(&back->bounds, e2);
        BezBoxExtend(&tmp->bounds, e1);
        BezBoxExtend(&tmp->bounds, e2);
      } else {
        BezPathLineTo(target, e1.x, e1.y);
        BezPathLineTo(target, e2.x, e2.y);
      }
      // At the source's start.
      const BezSegment* first = contour->first->next;
      const BezPoint start = contour->first->end;
      const BezPoint to = first->c1 != start ? first->c1 : (first->c2 != start ? first->c2 : first->end);
      const BezPoint t_start = BezVecSub(start, to);
      w = HalfWidthOr(contour->first->width, h);
      e = cap == kBezCapSquare ? w : 4.0 * w / 3.0;
      const BezPoint target_first = out->first->end;
      e1 = PointAlong(t_start, e, back->last->end);
      e2 = PointAlong(t_start, e, target_first);
      if (cap == kBezCapRound) {
        BezPathCurveTo(tmp, e1.x, e1.y, e2.x, e2.y, target_first.x, target_first.y);
      } else {
        BezPathLineTo(tmp, e1.x, e1.y);
        BezPathLineTo(tmp, e2.x, e2.y);
      }
    }
    BezContourAppendSegments(target, out, back);
    BezContourFree(TakeHead(tmp));
    BezPathClosePath(target);
  } else if (closed) {
    // The outer offset is cleaned before the inner one joins the target at its head.
    if (clean && outer_made) BezContourCleanOffset(target, direction, 2.0 * h, contour);
    if (clean) BezContourCleanOffset(tmp, direction, -2.0 * h, contour);
    BezPathReverseAll(tmp);
    MoveContoursToHead(tmp, target);
    BezPathFree(tmp);
    return;
  }
  BezPathFree(tmp);
  if (clean && outer_made) BezContourCleanOffset(target, direction, 2.0 * h, contour);
}

void BezContourOffsetOutline(BezContour* contour, BezPath* target, double d, int join,
                             double miter_limit, bool clean, bool refine) {
  if (contour->segment_count <= 1) return;
  if (IsClosed(contour)) {
    const int direction =
        BezContourIsSimple(contour) ? BezContourOrientation(contour) : kBezUndetermined;
    const double tol = std::fabs(2.0 * d + 2.0 * kBezEpsilon);
    const BezBox& b = contour->bounds;
    if (Shrinks(direction, d) && ((b.max_x - b.min_x) < tol || (b.max_y - b.min_y) < tol)) return;
    if (BezContourOffset(contour, target, d, join, miter_limit, clean, direction, refine)) {
      BezPathClosePath(target);
      if (clean) BezContourCleanOffset(target, direction, d, contour);
    }
    return;
  }
  if (d > 0.0) {
    const int cap = join == kBezJoinRound ? kBezCapRound
                                          : (join == kBezJoinMiter ? kBezCapSquare : kBezCapButt);
    BezContourStrokeOutline(contour, target, d / 2.0, join, miter_limit, clean, cap);
  }
}

BezPath* BezPathStrokeOutline(BezPath* path, double width, int join, double miter_limit, int cap) {
  BezPath* result = BezPathNew();
  if (!BezPathCheck(path)) return result;
  const double limit = std::clamp(miter_limit, 1.0, 10.0);
  const double h = std::fabs(width) / 2.0;
  for (BezContour* c = path->first; c != nullptr; c = c->next) {
    if (c->first == nullptr) continue;
    if (h > 0.0 && c->segment_count > 2 && IsClosed(c) && !BezContourIsSimple(c)) {
      StrokeCrossingContour(c, result, h, join, limit, true);
    } else {
      BezContourStrokeOutline(c, result, h, join, limit, true, cap);
    }
  }
  return result;
}

BezPath* BezPathOffsetOutline(BezPath* path, double d, int join, double miter_limit, bool refine) {
  BezPath* result = BezPathNew();
  if (!BezPathCheck(path)) return result;
  const double limit = std::clamp(miter_limit, 4.0, 10.0);
  for (BezContour* c = path->first; c != nullptr; c = c->next) {
    if (c->first != nullptr) BezContourOffsetOutline(c, result, d, join, limit, true, refine);
  }
  return result;
}
