/*
 * Edits, compares, copies and frees contours held as singly linked lists of segments. A segment
 * stores its two controls and its end, so its start is the end of the one before it, and the first
 * segment supplies just the start point. Finding a predecessor therefore means walking from the
 * front. Code that changes the list has to keep first, last and segment_count in step, with the
 * start segment counted.
 */
#include "geometry/engine/bez_contour.h"

#include <cmath>

#include "geometry/engine/bez_curve.h"
#include "geometry/engine/bez_path.h"

BezPoint BezSegmentStart(const BezContour* contour, const BezSegment* segment) {
  BezPoint previous = contour->first->end;
  for (const BezSegment* s = contour->first; s != nullptr && s != segment; s = s->next) {
    previous = s->end;
  }
  return previous;
}

BezCurve BezSegmentCurve(const BezContour* contour, const BezSegment* segment) {
  return BezSegmentCurveFrom(BezSegmentStart(contour, segment), segment);
}

bool BezContourIsClosed(const BezContour* contour) {
  return contour != nullptr && contour->first != nullptr && contour->segment_count > 1 &&
         contour->last->end == contour->first->end;
}

// Wrapping passes over the start segment, because in a closed contour it repeats the last
// segment's end point.
BezSegment* BezContourNextWrapped(const BezContour* contour, const BezSegment* segment) {
  return segment->next != nullptr ? segment->next : contour->first->next;
}

void BezContourInsertSplit(BezContour* contour, BezSegment* segment, const BezCurve& left,
                           const BezCurve& right, double t) {
  double width = 0.0;
  // The width at the new joint is interpolated: 10 before, 20 here and t = 0.25 give 5 + 7.5 =
  // 12.5. A zero on either side makes it zero.
  if (segment->width != 0.0) {
    const BezSegment* predecessor = nullptr;
    for (const BezSegment* s = contour->first; s != nullptr && s != segment; s = s->next) {
      predecessor = s;
    }
    if (predecessor == nullptr) {
      width = segment->width;
    } else if (predecessor->width != 0.0) {
      width = segment->width * t + (1.0 - t) * predecessor->width;
    }
  }
  // Copied before the original is overwritten, so the second half keeps the old width and link,
  // while the caller's pointer now means the first half.
  BezSegment* second = new BezSegment(*segment);
  second->c1 = right.p1;
  second->c2 = right.p2;
  second->end = right.p3;
  segment->c1 = left.p1;
  segment->c2 = left.p2;
  segment->end = left.p3;
  segment->width = width;
  segment->next = second;
  if (contour->last == segment) contour->last = second;
  ++contour->segment_count;
}

void BezContourSplitSegment(BezContour* contour, const BezCurve& curve, BezSegment* segment,
                            double t) {
  // Written as a negation so that a NaN is turned away too; the contour is then left as it was.
  if (!(t > 0.002 && t < 0.998)) return;
  BezCurve left;
  BezCurve right;
  BezierSplitDouble(t, curve, &left, &right);
  BezContourInsertSplit(contour, segment, left, right, t);
}

bool BezContourClosedDistinct(const BezContour* contour) {
  if (contour == nullptr || contour->first == nullptr || contour->segment_count < 2) return false;
  if (contour->last->end != contour->first->end) return false;
  // The start segment is left out, since its point equals the last end and would always count as a
  // repeat.
  for (const BezSegment* a = contour->first->next; a != nullptr; a = a->next) {
    for (const BezSegment* b = a->next; b != nullptr; b = b->next) {
      if (std::fabs(a->end.x - b->end.x) < 3.0 * kBezEpsilon &&
          std::fabs(a->end.y - b->end.y) < 3.0 * kBezEpsilon) {
        return false;
      }
    }
  }
  return true;
}

void BezContourReverse(BezContour* contour) {
  if (contour == nullptr || contour->first == nullptr) return;
  BezSegment* previous = contour->first;  // s(k-1)
  BezSegment* current = previous->next;   // s(k)
  previous->next = nullptr;
  while (current != nullptr) {
    BezSegment* following = current->next;
    // A stored line has both controls at its end, so they must move to the new end. A curve's
    // controls swap and pass to the node that now ends where the curve began.
    if (current->c1 == current->c2 && current->c2 == current->end) {
      previous->c2 = previous->end;
      previous->c1 = previous->end;
    } else {
      previous->c2 = current->c1;
      previous->c1 = current->c2;
    }
    current->next = previous;
    previous = current;
    current = following;
  }
  // `previous` is now the old last segment: it becomes the start segment.
  previous->c1 = previous->end;
  previous->c2 = previous->end;
  // The old start segment is now the tail, and must be recorded as last before first is
  // overwritten.
  contour->last = contour->first;
  contour->first = previous;
}

// Pen widths are not compared.
bool BezContoursIdentical(const BezContour* a, const BezContour* b) {
  if (a->segment_count != b->segment_count) return false;
  const BezSegment* x = a->first;
  const BezSegment* y = b->first;
  for (; x != nullptr && y != nullptr; x = x->next, y = y->next) {
    if (x->c1 != y->c1 || x->c2 != y->c2 || x->end != y->end) return false;
  }
  return x == nullptr && y == nullptr;
}

void BezContourFree(BezContour* contour) {
  if (contour == nullptr) return;
  BezSegment* s = contour->first;
  while (s != nullptr) {
    BezSegment* next = s->next;
    delete s;
    s = next;
  }
  delete contour;
}

void BezContourFreeList(BezContour* first) {
  while (first != nullptr) {
    BezContour* next = first->next;
    BezContourFree(first);
    first = next;
  }
}

void BezContourAppendTo(BezPath* path, const BezContour* contour) {
  if (!BezPathCheck(path) || contour == nullptr || contour->first == nullptr) return;
  const double remembered = path->pen_width;
  const BezSegment* start = contour->first;
  // The pen width is state of the path, so it is set ahead of each piece and restored at the end.
  BezPathSetWidth(path, start->width);
  BezPathMoveTo(path, start->end.x, start->end.y);
  for (const BezSegment* s = start->next; s != nullptr; s = s->next) {
    BezPathSetWidth(path, s->width);
    BezPathCurveTo(path, s->c1.x, s->c1.y, s->c2.x, s->c2.y, s->end.x, s->end.y);
  }
  path->pen_width = remembered;
}

void BezContourAppendSegments(BezPath* path, BezContour* to, BezContour* from) {
  for (BezSegment* s = from->first; s != nullptr; s = s->next) {
    BezBoxAddSegment(&to->bounds, s);
    BezBoxAddSegment(&path->bounds, s);
  }
  // Both contours need at least one segment. Counts of 4 and 3 give 7, as from's start segment is
  // now drawn; the emptied contour itself is not freed.
  to->last->next = from->first;
  to->last = from->last;
  to->segment_count += from->segment_count;
  from->first = nullptr;
  from->last = nullptr;
  from->segment_count = 0;
}

void BezPathReverseAll(BezPath* path) {
  if (!BezPathCheck(path)) return;
  for (BezContour* c = path->first; c != nullptr; c = c->next) BezContourReverse(c);
}
