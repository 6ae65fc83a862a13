/*
 * Owns the live paths and builds, walks and frees them. All live paths hang on one doubly linked
 * list in a shared engine state, which also holds the abort hook and the scratch release
 * functions. Drawing acts on the contour at the front of a path's list, so a move must come before
 * a line or curve. Contour and path boxes are extended as segments arrive.
 */
#include "geometry/engine/bez_path.h"

#include <cmath>
#include <vector>

#include "geometry/engine/bez_contour.h"
#include "geometry/engine/bez_curve.h"
#include "geometry/engine/engine_state.h"
#include "runtime/core/failure.h"

namespace {

bool StrictlyWithin(BezPoint p, BezPoint origin, double r) {
  return std::fabs(p.x - origin.x) < r && std::fabs(p.y - origin.y) < r;
}

}  // namespace

// Built on first use and shared by all callers.
BezEngineState& BezEngine() {
  static BezEngineState state;
  return state;
}

// Registered scratch releases are run but stay registered for later resets.
void BezEngineReset() {
  BezPathFreeAll();
  BezEngine().abort_hook = nullptr;
}

// The callers in this file return straight after it, so none of them relies on whether it comes
// back.
void BezRaise(int16_t code) {
  FailOSError(code);
}

bool BezPathCheck(const BezPath* path) {
  if (path != nullptr && path->tag == kBezPathTag) return true;
  BezRaise(kBezErrBadPath);
  return false;
}

void BezBoxUnion(BezBox* box, const BezBox& o) {
  if (o.min_x < box->min_x) box->min_x = o.min_x;
  if (o.min_y < box->min_y) box->min_y = o.min_y;
  if (o.max_x > box->max_x) box->max_x = o.max_x;
  if (o.max_y > box->max_y) box->max_y = o.max_y;
}

// The new path goes to the head of the live list and stays there until BezPathFree unlinks it.
BezPath* BezPathNew() {
  BezEngineState& e = BezEngine();
  BezPath* path = new BezPath{};
  path->bounds = kBezEmptyBox;
  path->tag = kBezPathTag;
  path->non_zero = 1;
  path->next_live = e.live_head;
  path->previous_live = nullptr;
  if (e.live_head != nullptr) e.live_head->previous_live = path;
  e.live_head = path;
  return path;
}

int BezPathFree(BezPath* path) {
  if (path == nullptr) return 0;
  if (!BezPathCheck(path)) return 0;
  // The tag changes first, so BezPathCheck refuses the path while its contours are being released.
  path->tag = kBezPathFreedTag;
  BezContourFreeList(path->first);
  path->first = nullptr;
  BezEngineState& e = BezEngine();
  // A path without a predecessor is the head, so the list itself must be moved on before the
  // delete.
  if (path->previous_live != nullptr) {
    path->previous_live->next_live = path->next_live;
  } else {
    e.live_head = path->next_live;
  }
  if (path->next_live != nullptr) path->next_live->previous_live = path->previous_live;
  delete path;
  return 0;
}

// Each free takes the head off the list, which is what ends the loop; the scratch releases run
// once no path is left.
void BezPathFreeAll() {
  BezEngineState& e = BezEngine();
  while (e.live_head != nullptr) BezPathFree(e.live_head);
  for (void (*release)() : e.scratch_releases) release();
}

// Registering the same function twice has no effect, so it runs once per release.
void BezRegisterScratchRelease(void (*release)()) {
  BezEngineState& e = BezEngine();
  for (void (*known)() : e.scratch_releases) {
    if (known == release) return;
  }
  e.scratch_releases.push_back(release);
}

int BezLivePathCount() {
  int n = 0;
  for (BezPath* p = BezEngine().live_head; p != nullptr; p = p->next_live) ++n;
  return n;
}

void BezPathMoveTo(BezPath* path, double x, double y) {
  if (!BezPathCheck(path)) return;
  const BezPoint p{x, y};
  BezContour* head = path->first;
  // A contour holding only its start point has drawn nothing, so a further move relocates it
  // instead of leaving an empty one behind.
  if (head != nullptr && head->segment_count == 1) {
    head->first->c1 = p;
    head->first->c2 = p;
    head->first->end = p;
    head->bounds = {x, y, x, y};
    BezBoxExtend(&path->bounds, p);
    return;
  }
  // The start point is stored as a segment of its own and is counted, so a segment_count above 1
  // means something was drawn.
  BezSegment* start = new BezSegment{nullptr, p, p, p, path->pen_width};
  BezContour* contour = new BezContour{};
  // New contours go to the front, so the list runs from newest to oldest.
  contour->next = path->first;
  contour->bounds = {x, y, x, y};
  contour->segment_count = 1;
  contour->first = start;
  contour->last = start;
  path->first = contour;
  ++path->contour_count;
  BezBoxExtend(&path->bounds, p);
}

void BezPathLineTo(BezPath* path, double x, double y) {
  // Both controls sit on the end, a form that BezPathWalk reports as a line.
  BezPathCurveTo(path, x, y, x, y, x, y);
}

void BezPathCurveTo(BezPath* path, double x1, double y1, double x2, double y2, double x3,
                    double y3) {
  if (!BezPathCheck(path)) return;
  BezContour* contour = path->first;
  if (contour == nullptr) {
    BezRaise(kBezErrBadPath);
    return;
  }
  BezCurve k{contour->last->end, {x1, y1}, {x2, y2}, {x3, y3}};
  BezCurveNormalize(&k);
  const BezPoint start = k.p0;
  // A curve that returns exactly to its start with both controls close by is a speck and is
  // dropped.
  if (k.p3 == start && StrictlyWithin(k.p1, start, 10.0 * kBezEpsilon) &&
      StrictlyWithin(k.p2, start, 10.0 * kBezEpsilon)) {
    return;
  }
  if (StrictlyWithin(k.p1, start, kBezEpsilon) && StrictlyWithin(k.p2, start, kBezEpsilon) &&
      StrictlyWithin(k.p3, start, kBezEpsilon)) {
    // A step shorter than the tolerance is kept only when it lands exactly on the contour's start,
    // since dropping it would leave the contour open.
    const bool closes = k.p3 != start && k.p3 == contour->first->end;
    if (!closes) return;
  }
  BezSegment* segment = new BezSegment{nullptr, k.p1, k.p2, k.p3, path->pen_width};
  contour->last->next = segment;
  contour->last = segment;
  ++contour->segment_count;
  // The segment is already linked in, because the split works on the contour's own list.
  // Afterwards the second part follows it, and both parts must enter the boxes; without a split
  // there is no successor.
  if (BezCurveHasLoop(k)) {
    BezContourSplitSegment(contour, k, segment, BezCurveLoopSplit(k));
    if (segment->next != nullptr) {
      BezBoxAddSegment(&contour->bounds, segment->next);
      BezBoxAddSegment(&path->bounds, segment->next);
    }
  }
  BezBoxAddSegment(&contour->bounds, segment);
  BezBoxAddSegment(&path->bounds, segment);
}

void BezPathClosePath(BezPath* path) {
  if (!BezPathCheck(path)) return;
  BezContour* contour = path->first;
  if (contour == nullptr) return;
  if (contour->segment_count > 1) {
    const BezPoint start = contour->first->end;
    // The comparison is exact: an end only near the start still gets a closing line.
    if (contour->last->end != start) BezPathLineTo(path, start.x, start.y);
    return;
  }
  // A contour with nothing but its start point is removed, and detached first so that it no longer
  // leads to the others.
  path->first = contour->next;
  contour->next = nullptr;
  BezContourFree(contour);
  --path->contour_count;
}

// Every callback may be empty. A group change is announced before the first contour of the new
// group, but not for the group the walk begins with.
void BezPathWalk(BezPath* path, const BezWalkCallbacks& cb) {
  if (!BezPathCheck(path)) return;
  int32_t group = path->first != nullptr ? path->first->group : 0;
  for (BezContour* contour = path->first; contour != nullptr; contour = contour->next) {
    if (contour->first == nullptr) continue;
    if (contour->group != group) {
      if (cb.group_change) cb.group_change();
      group = contour->group;
    }
    const BezPoint start = contour->first->end;
    if (cb.move_to) cb.move_to(start.x, start.y);
    BezPoint current = start;
    for (BezSegment* s = contour->first->next; s != nullptr; s = s->next) {
      // Also accepts a first control on the segment's start, so both stored forms of a line are
      // reported as lines.
      const bool line = s->c2 == s->end && (s->c1 == s->c2 || s->c1 == current);
      if (line) {
        if (cb.line_to) cb.line_to(s->end.x, s->end.y);
      } else if (cb.curve_to) {
        cb.curve_to(s->c1.x, s->c1.y, s->c2.x, s->c2.y, s->end.x, s->end.y);
      }
      current = s->end;
    }
    // The closing segment has been reported by now, so this only marks that the contour ended
    // exactly on its start.
    if (contour->segment_count > 1 && current == start && cb.close_path) cb.close_path();
  }
}

// Uses the boxes stored in the contours and does not measure segments again.
void BezPathComputeBounds(BezPath* path) {
  if (!BezPathCheck(path)) return;
  path->bounds = kBezEmptyBox;
  for (BezContour* c = path->first; c != nullptr; c = c->next)
    BezBoxUnion(&path->bounds, c->bounds);
}

void BezPathSetWidth(BezPath* path, double width) {
  if (!BezPathCheck(path)) return;
  // Copied into each segment when it is created, so only segments added later are affected.
  path->pen_width = std::fabs(width);
}

void BezPathSetNonZero(BezPath* path, uint8_t flag) {
  if (!BezPathCheck(path)) return;
  path->non_zero = flag;
}

int BezPathContourInfo(BezPath* path, int n, int16_t* depth) {
  *depth = 0;
  if (path == nullptr || n < 0) return 0;
  // Numbers run from the oldest contour while the list starts with the newest: with 3 contours, n
  // = 0 means two steps from the front. A null path or a number out of range gives 0 and depth 0
  // without raising.
  int position = path->contour_count - n - 1;
  if (position < 0) return 0;
  BezContour* c = path->first;
  while (c != nullptr && position > 0) {
    c = c->next;
    --position;
  }
  if (c == nullptr) return 0;
  *depth = c->depth;
  return c->reversed;
}

void BezSetAbortHook(BezAbortHook hook) {
  BezEngine().abort_hook = hook;
}

int BezCheckAbort() {
  BezAbortHook hook = BezEngine().abort_hook;
  if (hook != nullptr && hook()) BezRaise(kBezErrAborted);
  return 0;
}
