/*
 * Moves cubics sideways, settles the corners between neighbours and appends the result to a target
 * path. BezContourOffset drives this: it offsets segment after segment and gives each neighbouring
 * pair to BezOffsetJoin, which edits both curves in place. BezCurveOffset tries a construction
 * through the offset midpoint and falls back to BezCurveOffsetSimple where that is unsuitable; its
 * return value tells the driver whether splitting the source segment may help.
 * BezContourSplitInflections is a separate pass that splits source segments too.
 */
#include "geometry/engine/bez_offset.h"

#include <algorithm>
#include <cmath>

#include "geometry/engine/bez_contour.h"
#include "geometry/engine/bez_curve.h"
#include "geometry/engine/bez_intersect.h"
#include "geometry/engine/bez_numerics.h"
#include "geometry/engine/bez_path.h"

namespace {

// Zero for parallel vectors or a zero vector; u = (1, 0) with v = (0, -1) gives 1.
int Side(BezPoint u, BezPoint v) {
  return BezCrossSign(u.x, u.y, v.x, v.y);
}

// A direction no longer than the tolerance returns `from` unmoved, and a negative length goes
// against the direction.
BezPoint Along(BezPoint direction, double length, BezPoint from) {
  BezPoint out;
  BezOffsetAlong(direction.x, direction.y, length, from.x, from.y, &out);
  return out;
}

bool StrictlyClose(BezPoint p, BezPoint q, double tol) {
  return std::fabs(p.x - q.x) < tol && std::fabs(p.y - q.y) < tol;
}

// Much finer than the point tolerance: it only decides whether a line counts as vertical or
// horizontal.
bool Nonzero(double v) {
  return std::fabs(v) > kBezEpsilon / 100.0;
}

// The width-derived offset distance: half the width with the sign of d, or d for no width.
double DistanceOf(double width, double d) {
  if (width == 0.0) return d;
  const double half = std::fabs(width) / 2.0;
  // Only the sign of d survives here: width 6 with d = -2 gives -3.
  return d < 0.0 ? -half : half;
}

}  // namespace

// Skips controls that sit on the end point, so the result is zero only when all four points
// coincide.
BezPoint BezCurveEndTangent(const BezCurve& k) {
  const BezPoint from = k.p2 != k.p3 ? k.p2 : (k.p1 != k.p3 ? k.p1 : k.p0);
  return BezVecSub(k.p3, from);
}

BezPoint BezCurveStartTangent(const BezCurve& k) {
  const BezPoint to = k.p1 != k.p0 ? k.p1 : (k.p2 != k.p0 ? k.p2 : k.p3);
  return BezVecSub(to, k.p0);
}

// Treats both lines as unbounded. Axis-parallel lines are handled apart from the general formula,
// so that each division is by a component already found nonzero. On false, out is left untouched.
bool BezLineIntersect(BezPoint p1, BezPoint p2, BezPoint p3, BezPoint p4, BezPoint* out) {
  const double dx1 = p2.x - p1.x;
  const double dy1 = p2.y - p1.y;
  const double dx2 = p4.x - p3.x;
  const double dy2 = p4.y - p3.y;
  const bool v1 = !Nonzero(dx1);
  const bool h1 = !Nonzero(dy1);
  const bool v2 = !Nonzero(dx2);
  const bool h2 = !Nonzero(dy2);
  if (!v1 && !h1 && !v2 && !h2) {
    const double den = dy1 * dx2 - dx1 * dy2;
    if (den == 0.0) return false;
    const double x = ((p3.y - p1.y) * dx1 * dx2 + p1.x * dy1 * dx2 - p3.x * dy2 * dx1) / den;
    const double y = p1.y + (x - p1.x) * dy1 / dx1;
    // Almost parallel lines can meet absurdly far away; they are reported as parallel.
    if (std::fabs(x) > 1e100 || std::fabs(y) > 1e100) return false;
    *out = {x, y};
    return true;
  }
  // Two vertical or two horizontal lines give false even when they coincide.
  if ((v1 && v2) || (h1 && h2)) return false;
  if (v1 && h2) {
    *out = {p1.x, p3.y};
    return true;
  }
  if (h1 && v2) {
    *out = {p3.x, p1.y};
    return true;
  }
  if (v1) {  // the other line is neither vertical nor horizontal here, or horizontal (above)
    *out = {p1.x, p3.y + (p1.x - p3.x) * dy2 / dx2};
    return true;
  }
  if (v2) {
    *out = {p3.x, p1.y + (p3.x - p1.x) * dy1 / dx1};
    return true;
  }
  if (h1) {
    *out = {p3.x + (p1.y - p3.y) * dx2 / dy2, p1.y};
    return true;
  }
  *out = {p1.x + (p3.y - p1.y) * dx1 / dy1, p3.y};
  return true;
}

BezPoint BezOffsetNormal(BezPoint t, double d, BezPoint p) {
  const double length = BezHypot(t.x, t.y);
  // A zero tangent has no normal, so the point stays where it is. Otherwise t = (2, 0) with d = 1
  // moves the origin to (0, 1).
  if (length == 0.0) return p;
  return {p.x - d * t.y / length, p.y + d * t.x / length};
}

// Moves each end along its own normal, keeps the leg directions and scales the legs by new chord
// over old: if the chord grows from 10 to 12, a leg of 4 becomes 4.8.
void BezCurveOffsetSimple(double d0, double d1, const BezCurve& k, BezCurve* out) {
  bool start_degenerate = false;
  bool end_degenerate = false;
  BezPoint t0 = BezVecSub(k.p1, k.p0);
  // A leg of no length borrows its direction from the next distinct point, but the flag keeps the
  // leg itself at zero length in the result.
  if (t0.x == 0.0 && t0.y == 0.0) {
    t0 = BezVecSub(k.p2, k.p0);
    start_degenerate = true;
    if (t0.x == 0.0 && t0.y == 0.0) t0 = BezVecSub(k.p3, k.p0);
  }
  BezPoint t1 = BezVecSub(k.p3, k.p2);
  if (t1.x == 0.0 && t1.y == 0.0) {
    t1 = BezVecSub(k.p3, k.p1);
    end_degenerate = true;
    if (t1.x == 0.0 && t1.y == 0.0) t1 = BezVecSub(k.p3, k.p0);
  }
  out->p0 = Along({-t0.y, t0.x}, d0, k.p0);
  out->p3 = Along({-t1.y, t1.x}, d1, k.p3);
  const BezPoint chord = BezVecSub(k.p3, k.p0);
  // The result is not 1 when the offset chord no longer runs forward along the old one, as when a
  // tight bend is offset inward past its centre. The tangents are then exchanged and reversed so
  // that the legs follow the turned curve. A zero chord takes this path too.
  if (Side({-chord.y, chord.x}, BezVecSub(out->p3, out->p0)) != 1) {
    const BezPoint reversed0 = BezVecNegate(t1);
    t1 = BezVecNegate(t0);
    t0 = reversed0;
  }
  out->p1 = out->p0;
  out->p2 = out->p3;
  if (start_degenerate && end_degenerate) return;  // a line: no handle to scale
  const double l = BezHypot(chord.x, chord.y);
  const double l2 = BezHypot(out->p3.x - out->p0.x, out->p3.y - out->p0.y);
  // With a zero chord there is nothing to compare, so the legs keep their lengths.
  const double ratio = l > 0.0 ? l2 / l : 1.0;
  if (!start_degenerate) out->p1 = Along(t0, BezHypot(t0.x, t0.y) * ratio, out->p0);
  // t1 points towards the end, so the leg is laid off backwards from it.
  if (!end_degenerate) out->p2 = Along(t1, -BezHypot(t1.x, t1.y) * ratio, out->p3);
}

// Takes the turn at each corner of the closed control polygon. Zero turns are ignored, so controls
// lying on the ends or on a common line do not spoil convexity.
bool BezCurveConvex(const BezCurve& k) {
  const int signs[4] = {
      Side(BezVecSub(k.p3, k.p0), BezVecSub(k.p1, k.p0)),
      Side(BezVecSub(k.p0, k.p1), BezVecSub(k.p2, k.p1)),
      Side(BezVecSub(k.p1, k.p2), BezVecSub(k.p3, k.p2)),
      Side(BezVecSub(k.p2, k.p3), BezVecSub(k.p0, k.p3)),
  };
  bool plus = false;
  bool minus = false;
  for (int s : signs) {
    plus = plus || s == 1;
    minus = minus || s == -1;
  }
  return !(plus && minus);
}

bool BezCurveNearlyStraight(const BezCurve& curve) {
  // A line in the working form (its controls on its ends) passes every test below: its points
  // rise in turn once it is turned to rise, and its legs, of no length, lie on no side.
  if (curve.p1 == curve.p0 && curve.p2 == curve.p3) return true;
  // The curve turned to run mostly up: its axes swapped when it runs mostly across, then every
  // point negated when it runs down (each point made at once, so that it stays in registers).
  const bool across = std::fabs(curve.p3.y - curve.p0.y) < std::fabs(curve.p3.x - curve.p0.x);
  const bool down = across ? curve.p3.x < curve.p0.x : curve.p3.y < curve.p0.y;
  auto turned = [&](BezPoint p) {
    const BezPoint q = across ? BezPoint{p.y, p.x} : p;
    return down ? BezVecNegate(q) : q;
  };
  const BezCurve k{turned(curve.p0), turned(curve.p1), turned(curve.p2), turned(curve.p3)};
  // The points must advance in order along the chosen axis; a curve that doubles back is never
  // nearly straight.
  if (!(k.p0.y <= k.p1.y && k.p1.y <= k.p2.y && k.p2.y <= k.p3.y)) return false;
  // A sideways step of an eighth of the chord, which bounds each leg to about 7 degrees either
  // side of it. With a chord of (0, 8), a leg of (0.25, 2) lies on the edge and passes, while
  // (0.5, 2) fails.
  const BezPoint w{-(k.p3.y - k.p0.y) / 8.0, (k.p3.x - k.p0.x) / 8.0};
  const BezPoint leg1 = BezVecSub(k.p1, k.p0);
  if (Side(BezVecSub(BezVecAdd(k.p3, w), k.p0), leg1) == -1) return false;
  if (Side(BezVecSub(BezVecSub(k.p3, w), k.p0), leg1) == 1) return false;
  const BezPoint leg2 = BezVecSub(k.p2, k.p3);
  // Seen from the end the chord runs the other way, so the two edges of the wedge change sides and
  // the rejected signs swap.
  if (Side(BezVecSub(BezVecAdd(k.p0, w), k.p3), leg2) == 1) return false;
  if (Side(BezVecSub(BezVecSub(k.p0, w), k.p3), leg2) == -1) return false;
  return true;
}

bool BezCurveOffset(const BezCurve& k, double d0, double d1, BezCurve* out) {
  // Returns false although the simple construction was used, so a caller that refines does not
  // split these curves.
  if (BezCurveNearlyStraight(k) || d0 != d1) {
    BezCurveOffsetSimple(d0, d1, k, out);
    return false;
  }
  const double d = d0;
  BezPoint t0 = BezVecSub(k.p1, k.p0);
  if (t0.x == 0.0 && t0.y == 0.0) t0 = BezVecSub(k.p2, k.p0);
  BezPoint t1 = BezVecSub(k.p3, k.p2);
  if (t1.x == 0.0 && t1.y == 0.0) t1 = BezVecSub(k.p3, k.p1);
  const double cr = t0.x * t1.y - t0.y * t1.x;
  // The leg factors below are divided by this cross product, so nearly parallel end tangents
  // cannot be solved for.
  if (std::fabs(cr) <= (std::fabs(t0.x) + std::fabs(t0.y) + std::fabs(t1.x) + std::fabs(t1.y)) / 1000.0) {
    BezCurveOffsetSimple(d0, d1, k, out);
    return true;
  }
  BezCurve o;
  o.p0 = BezOffsetNormal(t0, d, k.p0);
  o.p3 = BezOffsetNormal(t1, d, k.p3);
  const BezCoefficients c = BezCurveCoefficients(k);
  const BezPoint m{((c.a.x * 0.5 + c.b.x) * 0.5 + c.c.x) * 0.5 + c.d.x,
                   ((c.a.y * 0.5 + c.b.y) * 0.5 + c.c.y) * 0.5 + c.d.y};
  const BezPoint tm{(3.0 * c.a.x * 0.5 + 2.0 * c.b.x) * 0.5 + c.c.x,
                    (3.0 * c.a.y * 0.5 + 2.0 * c.b.y) * 0.5 + c.c.y};
  const BezPoint m2 = BezOffsetNormal(tm, d, m);
  // A cubic's midpoint is the mean of its ends plus 3/8 of (alpha·t0 - beta·t1) when its legs are
  // alpha·t0 and beta·t1. Solving for that bracket gives e, and crossing e with each tangent
  // isolates one factor.
  const BezPoint e{(m2.x - (o.p0.x + o.p3.x) / 2.0) * 8.0 / 3.0,
                   (m2.y - (o.p0.y + o.p3.y) / 2.0) * 8.0 / 3.0};
  const double alpha = (e.y * t1.x - e.x * t1.y) / -cr;
  const double beta = (e.y * t0.x - e.x * t0.y) / -cr;
  // A negative factor would turn a leg round, and one leg growing while the other shrinks gives a
  // lopsided curve: 1.2 with 0.9 is refused, 1.2 with 1.3 is accepted.
  if (alpha < 0.0 || beta < 0.0 || (alpha > 1.05 && beta < 0.95) || (alpha < 0.95 && beta > 1.05)) {
    BezCurveOffsetSimple(d0, d1, k, out);
    return true;
  }
  o.p1 = BezVecAdd(o.p0, BezVecScale(t0, alpha));
  o.p2 = BezVecSub(o.p3, BezVecScale(t1, beta));
  if (!BezCurveConvex(o)) {
    BezCurveOffsetSimple(d0, d1, k, out);
    return true;
  }
  *out = o;
  return false;
}

void BezContourSplitInflections(BezContour* contour) {
  BezPoint current = contour->first->end;
  for (BezSegment* s = contour->first->next; s != nullptr;) {
    BezCurve k{current, s->c1, s->c2, s->end};
    // A line stored with both controls on its end is put into the working form, which the
    // straightness test accepts at once.
    if (s->c1 == s->end && s->c2 == s->end) k = {current, current, s->end, s->end};
    if (!BezCurveNearlyStraight(k) && (!BezCurveConvex(k) || !BezControlsAhead(k))) {
      // A split that adds no segment would repeat forever; the unchanged count lets the loop move
      // on instead.
      const int32_t before = contour->segment_count;
      BezContourSplitSegment(contour, k, s, 0.5);
      if (contour->segment_count != before) continue;  // examine the first half again
    }
    current = s->end;
    s = s->next;
  }
}

void BezPathForAllContours(BezPath* path) {
  if (!BezPathCheck(path)) return;
  for (BezContour* c = path->first; c != nullptr; c = c->next) {
    if (c->first != nullptr) BezContourSplitInflections(c);
  }
}

// First trims the curves at their crossing if asked, then closes small gaps, then tries a miter,
// and otherwise builds a join in j. The tangents are taken before trimming; a trimmed pair meets
// exactly and leaves through the small-gap branch.
bool BezOffsetJoin(BezCurve* a, BezCurve* b, BezCurve* j, double d, int join, double miter_limit,
                   bool trim, int direction, double tol, bool* collapsed, BezPoint v) {
  *collapsed = false;
  const BezPoint ta = BezCurveEndTangent(*a);
  const BezPoint tb = BezCurveStartTangent(*b);
  const int turn = Side(ta, tb);
  // The offset lies on the inside of the bend, for example d > 0 (left) at a counter-clockwise
  // turn. Such a corner gets neither miter nor arc.
  const bool inner = (turn == 1 && d < 0.0) || (turn == -1 && d > 0.0);
  bool bevel = inner;
  if (trim) {
    // Copies, because the intersection straightens its inputs in place even when the trim is not
    // taken.
    BezCurve ka = *a;
    BezCurve kb = *b;
    BezCurve a1, a2, b1, b2;
    if (BezierIntersect(&ka, &kb, &a1, &a2, &b1, &b2)) {
      BezCurve x1, x2, y1, y2;
      BezCurve ka2 = a2;
      BezCurve kb1 = b1;
      // If the two pieces about to be cut away cross each other again, the trim is abandoned.
      if (!BezierIntersect(&ka2, &kb1, &x1, &x2, &y1, &y2)) {
        bool take = inner;
        if (!take) {
          // At other corners the trim is taken only if the turn left at the crossing suits the
          // direction: clockwise for 2, counter-clockwise for 0.
          const int s = Side(BezCurveEndTangent(a1), BezCurveStartTangent(b2));
          take = (direction == 2 && s == 1) || (direction == 0 && s == -1);
        }
        if (take) {
          *a = a1;
          *b = b2;
        }
      }
    }
  }
  const bool a_short = StrictlyClose(a->p3, a->p0, tol);
  if (StrictlyClose(a->p3, b->p0, tol)) {
    if (a_short) {
      *collapsed = true;
      // The first curve will be dropped, so the second takes over its start; the near control
      // moves by the same shift to keep the start tangent.
      const BezPoint shift = BezVecSub(a->p0, b->p0);
      b->p0 = a->p0;
      b->p1 = BezVecAdd(b->p1, shift);
      return false;
    }
    // Both ends move to the middle of the gap. Each control is shifted before its end is
    // overwritten, since the shift is measured from the old end.
    const BezPoint m{(a->p3.x + b->p0.x) / 2.0, (a->p3.y + b->p0.y) / 2.0};
    a->p2 = BezVecAdd(a->p2, BezVecSub(m, a->p3));
    a->p3 = m;
    b->p1 = BezVecAdd(b->p1, BezVecSub(m, b->p0));
    b->p0 = m;
    return false;
  }
  const bool round = join == kBezJoinRound;
  if (!bevel) bevel = join == kBezJoinBevel;
  if (a_short) {
    *collapsed = true;
    bevel = true;
  }
  if (!bevel && join == kBezJoinMiter) {
    BezPoint x;
    // The tip must lie closer to the corner than |d| times the limit. At a right angle with d = 2
    // and limit 4, its distance is about 2.83 against 8, so the miter stands.
    if (!BezLineIntersect(a->p3, BezVecAdd(a->p3, ta), b->p0, BezVecAdd(b->p0, tb), &x) ||
        std::fabs(d) * miter_limit <= BezHypot(x.x - v.x, x.y - v.y)) {
      bevel = true;
    } else {
      const BezPoint old_end = a->p3;
      // Controls sitting on the old end follow it to the tip, so that a line stays a line.
      if (a->p1 == old_end) a->p1 = x;
      if (a->p2 == old_end) a->p2 = x;
      a->p3 = x;
      const BezPoint old_start = b->p0;
      if (b->p1 == old_start) b->p1 = x;
      if (b->p2 == old_start) b->p2 = x;
      b->p0 = x;
      return false;
    }
  }
  if (!bevel && round) {
    // The arc of radius |d| about the corner through both ends: its chord c spans the angle
    // θ = 2·asin(c / 2|d|), and the cubic closest to that arc has handles (4/3)·tan(θ/4)·|d|
    // along the tangents.
    const double radius = std::fabs(d);
    const double c = BezHypot(a->p3.x - b->p0.x, a->p3.y - b->p0.y);
    // The cap keeps asin in its domain when the gap exceeds the diameter. For a right angle and
    // radius 1, the chord 1.414 gives a half angle of 0.785 and a handle of about 0.552.
    const double half_angle = std::asin(std::min(1.0, c / (2.0 * radius)));
    const double handle = 4.0 / 3.0 * std::tan(half_angle / 2.0) * radius;
    j->p0 = a->p3;
    j->p1 = Along(ta, handle, a->p3);
    j->p2 = Along(tb, -handle, b->p0);
    j->p3 = b->p0;
    return true;
  }
  *j = {a->p3, b->p0, b->p0, b->p0};
  return true;
}

bool BezContourOffset(BezContour* contour, BezPath* target, double d, int join, double miter_limit,
                      bool trim, int direction, bool refine, std::span<const BezPoint> bevel_at) {
  // A tenth of the distance, but at least five tolerances, so tiny offsets still close their gaps.
  const double tol = std::fabs(d) / 10.0 > 5.0 * kBezEpsilon ? std::fabs(d) / 10.0 : 5.0 * kBezEpsilon;
  const bool closed = contour->last->end == contour->first->end;
  bool started = false;
  bool first = true;
  if (contour->first->next == nullptr) return false;
  // Each segment starts with the distance of the one before it; in a closed contour the first
  // follows the last.
  double d0 = DistanceOf(closed ? contour->last->width : contour->first->width, d);
  // The offset of segment s from the point `from`; refining may split s in the source.
  auto offset_of = [&](BezSegment* s, BezPoint from, BezCurve* out) {
    for (;;) {
      const double d1 = DistanceOf(s->width, d);
      BezCurve k{from, s->c1, s->c2, s->end};
      BezCurveStraighten(&k);
      const bool rough = BezCurveOffset(k, d0, d1, out);
      // Splitting repeats on the shortened s until its offset is no longer rough, its chord is at
      // most |d|/2, or a split adds nothing. d0 changes only after the loop, so each retry starts
      // at the same distance.
      if (!(refine && rough && BezHypot(k.p3.x - k.p0.x, k.p3.y - k.p0.y) > std::fabs(d) / 2.0)) {
        break;
      }
      const int32_t before = contour->segment_count;
      BezContourSplitSegment(contour, k, s, 0.5);
      if (contour->segment_count == before) break;
    }
    d0 = DistanceOf(s->width, d);
  };
  auto emit = [&](const BezCurve& k) {
    BezPathCurveTo(target, k.p1.x, k.p1.y, k.p2.x, k.p2.y, k.p3.x, k.p3.y);
  };
  // p is the curve waiting for its join and f the first curve kept; jc receives the join between p
  // and its successor.
  BezCurve p;
  BezCurve f;
  BezCurve jc;
  BezSegment* s = contour->first->next;
  offset_of(s, contour->first->end, &p);
  f = p;
  // Joins p (emitting it) with q at the source corner v.
  auto join_and_emit = [&](BezCurve* q, BezPoint v) {
    bool collapsed = false;
    const bool bevel = std::any_of(bevel_at.begin(), bevel_at.end(), [&](BezPoint b) {
      return StrictlyClose(b, v, 3.0 * kBezEpsilon);
    });
    const bool has_join = BezOffsetJoin(&p, q, &jc, d, bevel ? kBezJoinBevel : join, miter_limit,
                                        trim, direction, tol, &collapsed, v);
    // A collapsed p is not emitted and does not count as first. Its successor already starts where
    // p did, so no gap opens.
    if (collapsed) return;
    if (first) {
      started = true;
      // In a closed contour the first curve's start still awaits the last join, so output begins
      // at its end and the curve itself is held back in f.
      if (closed) {
        BezPathMoveTo(target, p.p3.x, p.p3.y);
      } else {
        BezPathMoveTo(target, p.p0.x, p.p0.y);
        emit(p);
      }
    } else {
      emit(p);
    }
    if (has_join) emit(jc);
    if (first) {
      f = p;
      first = false;
    }
  };
  // The successor is read only after offset_of has run, so second halves created by refining are
  // visited as well.
  for (BezSegment* next = s->next; next != nullptr; s = next, next = s->next) {
    BezCurve q;
    offset_of(next, s->end, &q);
    join_and_emit(&q, s->end);
    p = q;
  }
  if (!closed) {
    // No join has opened the contour, as with a single segment, so it is opened here.
    if (first) BezPathMoveTo(target, p.p0.x, p.p0.y);
    emit(p);
    return true;
  }
  // The last curve is joined to the kept first one, which is then emitted to finish the round. If
  // every curve collapsed, nothing was started and nothing is written.
  join_and_emit(&f, contour->first->end);
  if (started) emit(f);
  return started;
}
