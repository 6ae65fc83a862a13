/*
 * Strokes a path contour by contour. The source segments are first cut in place where their
 * tangent runs parallel to a pen vector; then each contour is followed twice, once per side, into
 * two separate paths. The side passes write offset curves, trim, extend or bridge them at corners,
 * and mark trimmed segments through the width field. One side is then reversed: the sides of a
 * closed contour stay separate outlines, those of an open one are spliced into one. Splitting at
 * crossings comes after that, guided by the marks, and loops are resolved last.
 */
#include "geometry/engine/bez_pen.h"

#include <cmath>
#include <utility>

#include "geometry/engine/bez_contour.h"
#include "geometry/engine/bez_curve.h"
#include "geometry/engine/bez_intersect.h"
#include "geometry/engine/bez_numerics.h"
#include "geometry/engine/bez_offset.h"
#include "geometry/engine/bez_path.h"
#include "geometry/engine/bez_relation.h"
#include "geometry/engine/bez_stroke.h"
#include "geometry/engine/bez_winding.h"

namespace {

// Exact comparison: an intersection that falls on a curve's end leaves a piece of zero length, and
// such a piece must not become a segment.
bool IsPoint(const BezCurve& k) {
  return k.p0 == k.p3;
}

// The current signs of the pen vectors and the width the nib vector is scaled to.
struct Pen {
  BezPoint a;
  BezPoint b;
  // p + A' + B, A' being A scaled to half the width (A itself for no width).
  BezPoint Offset(BezPoint p, double width) const {
    BezPoint scaled = a;
    if (width != 0.0) {
      BezOffsetAlong(a.x, a.y, width / 2.0, 0.0, 0.0, &scaled);
    }
    return {p.x + scaled.x + b.x, p.y + scaled.y + b.y};
  }
  BezPoint Scaled(double width) const {
    // Without B, because a sweep needs both p + A' and p - A' from the same scaled vector.
    BezPoint scaled = a;
    if (width != 0.0) BezOffsetAlong(a.x, a.y, width / 2.0, 0.0, 0.0, &scaled);
    return scaled;
  }
};

BezCurve OutputLast(const BezPath* out) {
  const BezContour* c = out->first;
  return BezSegmentCurve(c, c->last);
}

// The output's last segment becomes `k` (which starts where it started) with the join mark.
void ReplaceLast(BezPath* out, const BezCurve& k) {
  BezContour* c = out->first;
  BezSegment* s = c->last;
  // A segment does not store its start, which is the end of the one before it, so three points are
  // enough.
  s->c1 = k.p1;
  s->c2 = k.p2;
  s->end = k.p3;
  s->width = kPenJoinMark;
  BezBoxAddSegment(&c->bounds, s);
  BezBoxAddSegment(&out->bounds, s);
}

void LineTo(BezPath* out, BezPoint p) {
  BezPathLineTo(out, p.x, p.y);
}

void CurveTo(BezPath* out, const BezCurve& k) {
  BezPathCurveTo(out, k.p1.x, k.p1.y, k.p2.x, k.p2.y, k.p3.x, k.p3.y);
}

// Moves the end of k to u; control points on the old end follow.
void MoveEndTo(BezCurve* k, BezPoint u) {
  // Controls left on the old end would bend a straight line: moving the end of {A, A, B, B} to U
  // must give {A, A, U, U}.
  const BezPoint old = k->p3;
  if (k->p1 == old) k->p1 = u;
  if (k->p2 == old) k->p2 = u;
  k->p3 = u;
}

void MoveStartTo(BezCurve* k, BezPoint u) {
  const BezPoint old = k->p0;
  if (k->p1 == old) k->p1 = u;
  if (k->p2 == old) k->p2 = u;
  k->p0 = u;
}

// The curves come by value because the intersection straightens what it is handed, while callers
// go on using their own.
bool Intersect(BezCurve a, BezCurve b, BezCurve* a1, BezCurve* a2, BezCurve* b1, BezCurve* b2) {
  return BezierIntersect(&a, &b, a1, a2, b1, b2);
}

// Whether v points forward along the tangent t.
bool PointsForward(BezPoint t, BezPoint v) {
  return BezVecDot(t, v) > 0.0;
}

// Drawn segments of the contour in order (the walk's own list: splitting may follow).
BezSegment* LastSegmentOf(BezContour* c) {
  return c->last;
}

// Joins and trims only ever extend a contour's bounds; once a contour is final they are taken
// afresh from its points.
void RecomputeBounds(BezContour* c) {
  c->bounds = {c->first->end.x, c->first->end.y, c->first->end.x, c->first->end.y};
  for (BezSegment* s = c->first->next; s != nullptr; s = s->next) BezBoxAddSegment(&c->bounds, s);
}

}  // namespace

// Answers a point, not a vector, passing over controls that sit on the end. The direction point
// lies ahead of a start but behind an end, so forward is direction - point at the start and point
// - direction at the end. When all four points coincide, both results are equal.
void CurveEndTangent(const BezCurve& k, bool at_start, BezPoint* point, BezPoint* direction) {
  if (at_start) {
    *point = k.p0;
    *direction = k.p1 != k.p0 ? k.p1 : (k.p2 != k.p0 ? k.p2 : k.p3);
  } else {
    *point = k.p3;
    *direction = k.p2 != k.p3 ? k.p2 : (k.p1 != k.p3 ? k.p1 : k.p0);
  }
}

// Compares the side of the tangent on which v lies with the wanted one. For v parallel to the
// tangent that sign is 0, so the tangent turned by a quarter is used instead, which tells whether
// v points along it or against it. The first segment and later ones settle this tie in opposite
// ways.
bool PenSideFlip(BezPoint v, BezPoint m, BezPoint d, int side, bool first) {
  const BezPoint t = BezVecSub(d, m);
  const int s = BezCrossSign(t.x, t.y, v.x, v.y);
  if (s != 0) return s != side;
  const int o = BezCrossSign(t.y, -t.x, v.x, v.y);
  return first ? o != 1 : o == 1;
}

// The tangent is parallel to v where the cross product of v and the derivative is zero, a
// quadratic in t; for v = (1, 0) it reduces to dy = 0. PenContourSide relies on these cuts when it
// judges a whole segment by its middle tangent.
void PenSplitTangents(BezContour* contour, BezPoint v) {
  BezPoint current = contour->first->end;
  for (BezSegment* s = contour->first->next; s != nullptr; current = s->end, s = s->next) {
    BezCurve k{current, s->c1, s->c2, s->end};
    BezCurveStraighten(&k);
    if (BezCurveWithin(k, kBezEpsilon)) continue;
    if (k.p1 == k.p0 && k.p2 == k.p3) continue;
    double x[4];
    double y[4];
    BezCurveCoefficientArrays(k, x, y);
    double dx[3];
    double dy[3];
    BezPolyDerivative(x[0], x[1], x[2], dx);
    BezPolyDerivative(y[0], y[1], y[2], dy);
    double roots[2];
    const int n = BezSolveQuadratic(v.x * dy[0] - v.y * dx[0], v.x * dy[1] - v.y * dx[1],
                                    v.x * dy[2] - v.y * dx[2], roots);
    // Only the smallest usable root is cut; the other is found when the loop reaches the second
    // half. The margins prevent slivers and a repeated cut at the new start: roots 0.001 and 0.5
    // cut at 0.5, a single root 0.999 cuts nothing.
    double t = 1.0;
    for (int i = 0; i < n; ++i) {
      if (roots[i] > 0.002 && roots[i] < 1.0 && roots[i] < t) t = roots[i];
    }
    if (t > 0.002 && t < 0.998) BezContourSplitSegment(contour, k, s, t);
  }
}

// Tests each unmarked segment against those after it, up to and including the next marked one.
// Marks are cleared only as the outer loop passes them, so the inner loop, which looks ahead,
// still finds them.
void ContourSplitSelfIntersections(BezContour* contour) {
  BezPoint current = contour->first->end;
  for (BezSegment* s = contour->first->next; s != nullptr; current = s->end, s = s->next) {
    if (s->width == kPenJoinMark) {
      s->width = 0.0;
      continue;
    }
    BezCurve a{current, s->c1, s->c2, s->end};
    BezCurveStraighten(&a);
    BezPoint p_start = s->end;
    for (BezSegment* p = s->next; p != nullptr;) {
      BezCurve b{p_start, p->c1, p->c2, p->end};
      BezCurveStraighten(&b);
      BezCurve a1, a2, b1, b2;
      if (Intersect(a, b, &a1, &a2, &b1, &b2)) {
        if (!IsPoint(a1) && !IsPoint(a2)) {
          BezContourInsertSplit(contour, s, a1, a2, 0.5);
          // The second half now follows s and gets its turn in the outer loop. p_start stays
          // right, since that half ends where s ended.
          a = a1;
        }
        if (!IsPoint(b1) && !IsPoint(b2)) {
          BezContourInsertSplit(contour, p, b1, b2, 0.5);
          continue;  // its first piece is tested again
        }
      }
      if (p->width == kPenJoinMark) break;
      p_start = p->end;
      p = p->next;
    }
    s->width = 0.0;
  }
}

// Tries to make both curves meet at a point u, then to trim them at their crossing, and last draws
// a line to the start of next. The output's last segment is changed in place, but next is only
// adjusted: drawing it is left to the caller.
void PenStrokeJoin(const BezCurve& previous, BezCurve* next, BezPath* out, bool no_midpoint,
                   double limit) {
  BezPoint pe;
  BezPoint dp;
  BezPoint ns;
  BezPoint dn;
  CurveEndTangent(previous, false, &pe, &dp);
  CurveEndTangent(*next, true, &ns, &dn);
  const bool smooth = BezNearLine(dp, dn, pe) && BezNearLine(dp, dn, ns);
  BezPoint u{0, 0};
  bool have = false;
  // The point must lie strictly ahead of the previous end and strictly before the next start, so
  // that neither curve folds back. If previous ends rightward at (10, 0) and next starts upward at
  // (12, 2), the lines meet at (12, 0) and the gaps (2, 0) and (0, 2) both run forward.
  auto accepted = [&](BezPoint q) {
    return BezVecDot(BezVecSub(q, pe), BezVecSub(pe, dp)) > 0.0 &&
           BezVecDot(BezVecSub(ns, q), BezVecSub(dn, ns)) > 0.0;
  };
  if (!smooth && BezLineIntersect(dp, pe, ns, dn, &u)) {
    // Both ends must be beyond the limit to reject the corner; one near end keeps it.
    const bool far = BezHypot(pe.x - u.x, pe.y - u.y) > limit && BezHypot(ns.x - u.x, ns.y - u.y) > limit;
    have = !far && accepted(u);
  } else if (smooth && !no_midpoint) {
    u = {(pe.x + ns.x) / 2.0, (pe.y + ns.y) / 2.0};
    have = accepted(u);
  }
  if (have) {
    BezCurve last = OutputLast(out);
    MoveEndTo(&last, u);
    ReplaceLast(out, last);
    MoveStartTo(next, u);
    return;
  }
  BezCurve p1, p2, n1, n2;
  if (Intersect(previous, *next, &p1, &p2, &n1, &n2)) {
    BezCurve last = OutputLast(out);
    last.p1 = p1.p1;
    last.p2 = p1.p2;
    last.p3 = p1.p3;
    ReplaceLast(out, last);
    *next = n2;
    return;
  }
  LineTo(out, next->p0);
}

// Follows the contour with the corner p + A' + B, changing the sign of A or B where it would leave
// the wanted side. At such a change the flipped offset is first trimmed against the previous one;
// if they do not cross, the corner is swept or joined. A closed contour revisits its first segment
// once to finish the corner at its start.
void PenContourSide(BezContour* contour, BezPath* out, BezPoint a_in, BezPoint b_in, int side,
                    bool closed, bool not_simple) {
  Pen pen{a_in, b_in};
  const double limit = 10.0 * (std::fabs(b_in.x) + std::fabs(b_in.y));
  BezSegment* first_segment = contour->first->next;
  if (first_segment == nullptr) return;
  // The width at the segment's start. A closed contour starts where its last segment ends, so it
  // takes that one's width.
  double width = closed ? contour->last->width : first_segment->width;
  bool first = true;
  BezCurve previous{};
  BezPoint p = contour->first->end;
  bool wrap = false;
  for (BezSegment* s = first_segment; s != nullptr;) {
    const BezCurve e{p, s->c1, s->c2, s->end};
    BezCurve h1;
    BezCurve h2;
    BezierSplitDouble(0.5, e, &h1, &h2);
    BezPoint m;
    BezPoint d;
    CurveEndTangent(h2, true, &m, &d);
    bool qa = PenSideFlip(pen.a, m, d, side, first);
    bool qb = PenSideFlip(pen.b, m, d, side, first);
    // A gets the wrong sign and a forced flip, so that the sweep below turns it right and starts
    // the output contour. B is handled likewise on an open contour; on a closed one it takes its
    // final sign at once.
    if (first) {
      if (!qa) {
        pen.a = BezVecNegate(pen.a);
        qa = true;
      }
      if (!closed && !qb) {
        pen.b = BezVecNegate(pen.b);
        qb = true;
      }
      if (closed && qb) {
        pen.b = BezVecNegate(pen.b);
        qb = false;
      }
    }
    bool appended = false;
    BezCurve offset{};
    if (!first && (qa || qb)) {
      const Pen before = pen;
      if (qa) pen.a = BezVecNegate(pen.a);
      if (qb) pen.b = BezVecNegate(pen.b);
      BezCurve candidate;
      if (wrap) {
        // The first segment is already in the output, so its drawn curve is trimmed, not a new
        // offset.
        candidate = BezSegmentCurve(out->first, out->first->first->next);
      } else {
        candidate = {pen.Offset(e.p0, width), pen.Offset(e.p1, width), pen.Offset(e.p2, s->width),
                     pen.Offset(e.p3, s->width)};
      }
      BezCurve p1, p2, c1, c2;
      if (Intersect(previous, candidate, &p1, &p2, &c1, &c2)) {
        BezCurve last = OutputLast(out);
        last.p1 = p1.p1;
        last.p2 = p1.p2;
        last.p3 = p1.p3;
        ReplaceLast(out, last);
        if (wrap) {
          BezContour* c = out->first;
          BezSegment* start = c->first;
          BezSegment* head = start->next;
          // The contour's start moves to the crossing while the first segment keeps its end.
          // Leaving the loop here avoids drawing that segment twice.
          start->c1 = start->c2 = start->end = c2.p0;
          head->c1 = c2.p1;
          head->c2 = c2.p2;
          head->width = kPenJoinMark;
          break;
        }
        width = s->width;
        offset = c2;
        appended = true;
      } else {
        // The signs go back because the corner code below turns them itself, A and B at different
        // moments.
        pen = before;
      }
    }
    if (!appended) {
      bool b_turned = false;
      bool straight = false;
      // A B that still points along the new segment turns before the sweep, so both sweep corners
      // carry the new sign; otherwise it turns after the sweep.
      if (qa && qb && PointsForward(BezCurveStartTangent(e), pen.b)) {
        pen.b = BezVecNegate(pen.b);
        qb = false;
        b_turned = true;
        if (!first) {
          const BezPoint pt = BezCurveEndTangent(previous);
          const BezPoint st = BezCurveStartTangent(e);
          // True when the path turns towards the side A was on; the corners are then linked by
          // plain lines, without a join.
          straight = BezCrossSign(pt.x, pt.y, st.x, st.y) == BezCrossSign(pt.x, pt.y, pen.a.x, pen.a.y);
        }
      }
      if (first && not_simple) straight = true;
      if (qa) {
        const BezPoint scaled = pen.Scaled(width);
        // With p = (0, 0), A' = (5, 0) and B = (0, 1), the previous offset ended at (5, 1), which
        // is c1, and a line to c2 = (-5, 1) is enough. Had B just turned, c1 would be (5, -1), and
        // that gap must be bridged first.
        const BezPoint c1{p.x + scaled.x + pen.b.x, p.y + scaled.y + pen.b.y};
        const BezPoint c2{p.x - scaled.x + pen.b.x, p.y - scaled.y + pen.b.y};
        pen.a = BezVecNegate(pen.a);
        BezCurve sweep{c1, c1, c2, c2};
        if (first) {
          BezPathMoveTo(out, c2.x, c2.y);
        } else if (b_turned) {
          if (wrap || straight) {
            LineTo(out, c1);
            if (!wrap) LineTo(out, c2);
          } else {
            PenStrokeJoin(previous, &sweep, out, true, limit);
            LineTo(out, c2);
          }
        } else {
          LineTo(out, c2);
        }
        previous = sweep;
      }
      if (wrap) break;  // the wrap step only sweeps
      b_turned = false;
      if (qb) {
        pen.b = BezVecNegate(pen.b);
        b_turned = true;
      }
      // The first two points use the width at the segment's start and the last two the width at
      // its end, so the outline tapers between them.
      offset = {pen.Offset(e.p0, width), pen.Offset(e.p1, width), pen.Offset(e.p2, s->width),
                pen.Offset(e.p3, s->width)};
      width = s->width;
      if (b_turned) {
        if (straight) {
          if (first) {
            BezPathMoveTo(out, offset.p0.x, offset.p0.y);
          } else {
            LineTo(out, offset.p0);
          }
        } else {
          PenStrokeJoin(previous, &offset, out, first, limit);
        }
      }
    }
    CurveTo(out, offset);
    first = false;
    previous = offset;
    p = s->end;
    if (s->next != nullptr) {
      s = s->next;
    } else if (closed && !wrap) {
      wrap = true;
      s = first_segment;
      p = contour->first->end;
    } else {
      break;
    }
  }
  if (!closed) {
    const BezCurve last = BezSegmentCurve(contour, LastSegmentOf(contour));
    const BezPoint t = BezCurveEndTangent(last);
    // Where the thickness vector points back, the side stops short of the pen's far corner.
    if (PointsForward(t, BezVecNegate(pen.b))) {
      const BezPoint q = last.p3;
      const BezPoint scaled = pen.Scaled(LastSegmentOf(contour)->width);
      // For a path ending rightward at q = (10, 0) with A' = (0, 5) and B = (-1, 0), the side
      // stopped at (9, 5); near is (11, 5) and far_corner (11, -5). The join draws no further than
      // the cap's start; the cap only gives it a direction.
      const BezPoint near{q.x + scaled.x - pen.b.x, q.y + scaled.y - pen.b.y};
      const BezPoint far_corner{q.x - scaled.x - pen.b.x, q.y - scaled.y - pen.b.y};
      if (not_simple) {
        LineTo(out, far_corner);
      } else {
        BezCurve cap{near, near, far_corner, far_corner};
        PenStrokeJoin(previous, &cap, out, true, limit);
      }
    }
  } else {
    BezPathClosePath(out);
  }
}

// Adds the outline of one contour to the front of result, splitting the source contour's segments
// on the way. A contour without drawn segments adds nothing.
void PenContourStroke(BezContour* contour, BezPath* result, BezPoint a, BezPoint b) {
  if (contour->first == nullptr || contour->first->next == nullptr) return;
  const BezContour* earlier = result->first;
  BezPath* t = BezPathNew();
  bool closed = contour->last->end == contour->first->end;
  bool not_simple = false;
  // A closed contour that is not simple is stroked like an open one, giving a single spliced
  // outline.
  if (closed && !BezContourIsSimple(contour)) {
    closed = false;
    not_simple = true;
  }
  const int orientation = closed ? BezContourOrientation(contour) : kBezClockwise;
  PenSplitTangents(contour, a);
  PenSplitTangents(contour, b);
  BezPath* plus_side = orientation == kBezClockwise ? t : result;
  BezPath* minus_side = orientation == kBezClockwise ? result : t;
  PenContourSide(contour, minus_side, a, b, -1, closed, not_simple);
  PenContourSide(contour, plus_side, a, b, 1, closed, not_simple);
  // Only the contour this pass made turns around, never the outlines of earlier contours.
  if (plus_side->first != nullptr) BezContourReverse(plus_side->first);
  const double length = BezHypot(a.x, a.y);
  if (closed) {
    if (result->first != nullptr) {
      ContourSplitSelfIntersections(result->first);
      BezContourResolveLoops(result, result->first, kBezClockwise, length / 10.0, nullptr, false);
    }
    if (t->first != nullptr) {
      ContourSplitSelfIntersections(t->first);
      BezContourResolveLoops(t, t->first, kBezCounterclockwise, length / 10.0, nullptr, true);
    }
    // Contours move from the front of t until the rest are clockwise in common; what stays is
    // freed with t. Both counts change with each move, so that every contour has one owner.
    while (t->first != nullptr && BezPathCommonOrientation(t) != kBezClockwise) {
      BezContour* moved = t->first;
      t->first = moved->next;
      --t->contour_count;
      moved->next = result->first;
      result->first = moved;
      ++result->contour_count;
    }
    BezPathComputeBounds(result);
  } else if (result->first != nullptr && t->first != nullptr) {
    BezContour* from = t->first;
    BezContourAppendSegments(result, result->first, from);
    // The emptied contour is unlinked before it is freed, so that freeing t does not reach it
    // again.
    t->first = from->next;
    --t->contour_count;
    from->next = nullptr;
    BezContourFree(from);
    BezPathClosePath(result);
    ContourSplitSelfIntersections(result->first);
    BezContourResolveLoops(result, result->first, kBezClockwise, length / 10.0, nullptr, false);
  }
  BezPathFree(t);
  for (BezContour* c = result->first; c != nullptr && c != earlier; c = c->next) {
    if (c->first != nullptr) RecomputeBounds(c);
  }
  BezPathComputeBounds(result);
}

// The caller owns the returned path, which has no contours when the source has none. For a path
// that is not live the result is null.
BezPath* BezPathExpandStroke(BezPath* path, double ax, double ay, double bx, double by) {
  if (!BezPathCheck(path)) return nullptr;
  BezPoint a{ax, ay};
  BezPoint b{bx, by};
  // The passes scale A to the segment widths and derive the join limit from B, so the vectors must
  // be in order: (0, 1) and (10, 0) are swapped, equal lengths stay.
  if (BezHypot(b.x, b.y) > BezHypot(a.x, a.y)) std::swap(a, b);
  BezPath* result = BezPathNew();
  for (BezContour* c = path->first; c != nullptr; c = c->next) PenContourStroke(c, result, a, b);
  return result;
}
