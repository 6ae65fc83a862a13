/*
 * Finds the point of a line or cubic near a pointer and reshapes a cubic when a point on it is
 * dragged. Both nearest-point routines read the hit limit from the shared tools context, so it
 * must be set first, and they change their outputs only on a hit. SegmentDragReshape picks one of
 * several methods by the position of the grabbed point and the directions of the handles. Grabs
 * near an end move that end, while in the other cases both end points stay fixed and only the
 * control points change. Values are 16.16 fixed point, with doubles used where products could
 * overflow or lose precision.
 */
#include "app/tools/segment_geometry.h"

#include <cmath>
#include <cstdlib>

#include "app/tools/tools_context.h"
#include "model/paths/bezier.h"
#include "model/paths/fixed_geometry.h"
#include "model/paths/segment_predicates.h"

namespace {

constexpr Fixed kCubicLeadLimit = 1310;     // 0.02: below it the x³ term is dropped
constexpr Fixed kMoveEndBelow = 655;        // t ≤ 0.01 moves the start point
constexpr Fixed kMoveEndAbove = 64880;      // t ≥ 0.99 moves the end point
constexpr Fixed kMissingHandle = 6553;      // handles shorter than 0.1 on both axes
constexpr Fixed kHandlePull = 0x12000;      // 1.125
constexpr Fixed kTwoThirds = 43690;
constexpr Fixed kSameWayDegrees = 20 << 16;

FixedPoint Scale(Fixed k, FixedPoint v) { return {FixedMultiply(k, v.x), FixedMultiply(k, v.y)}; }
Fixed Length(FixedPoint v) { return FixedLength(v.x, v.y); }

// Saturates a 64-bit result into the 16.16 range.
Fixed Saturate(int64_t v) {
  if (v > kFixedMax) return kFixedMax;
  if (v < -int64_t{kFixedMax}) return -kFixedMax;
  return static_cast<Fixed>(v);
}

// Roots of one coordinate's polynomial (constant already shifted by the pointer), each
// in 0..1 evaluated; the best residual so far is kept.
void TryRoots(const BezierPoly& p, bool along_x, Fixed& best, FixedPoint& residual, Fixed& best_t) {
  const Fixed a = along_x ? p.a.x : p.a.y;
  const Fixed b = along_x ? p.b.x : p.b.y;
  const Fixed c = along_x ? p.c.x : p.c.y;
  const Fixed d = along_x ? p.d.x : p.d.y;
  Fixed roots[3] = {};
  int16_t count = 0;
  if (WrapAbs(a) >= kCubicLeadLimit) {
    const Fixed ba = FixedDivide(b, a);
    count = SolveDepressedCubic(ba, FixedDivide(c, a), FixedDivide(d, a), roots);
    // The solver works on the cubic with its square term removed, so each root has to be shifted
    // back by a third of b/a.
    for (int i = 0; i < count; ++i) roots[i] = WrapSub(roots[i], ba / 3);
  } else {
    count = SolveQuadratic(b, c, d, roots[0], roots[1]);
  }
  for (int i = 0; i < count; ++i) {
    const Fixed t = roots[i];
    if (t < 0 || t > kFixedOne) continue;
    const Fixed ex = CubicPolyEval(p.a.x, p.b.x, p.c.x, p.d.x, t);
    if (ex >= best) continue;
    const Fixed ey = CubicPolyEval(p.a.y, p.b.y, p.c.y, p.d.y, t);
    const Fixed e = FixedLength(ex, ey);
    if (e < best) {
      best = e;
      residual = {ex, ey};
      best_t = t;
    }
  }
}

// The side of the chord p0..q that x lies on.
bool SideOfChord(const BezierSegment& s, FixedPoint q, FixedPoint x) {
  const double qx = FixedToDouble(q.x) - FixedToDouble(s.p0.x);
  const double qy = FixedToDouble(s.p0.y) - FixedToDouble(q.y);
  auto line = [&](FixedPoint p) { return FixedToDouble(p.y) * qx + FixedToDouble(p.x) * qy; };
  return line(s.p0) > line(x);
}

// The handle moves by the drag times 1.125 times its length over the distance from its end to the
// grabbed point, reduced further when the weight is below a half. With length 30, distance 60 and
// weight 0.25, the ratio 0.5 becomes 0.25 and the factor 0.28125, so a drag of 10 moves the handle
// by about 2.8.
void AdjustHandle(FixedPoint end, Fixed weight, FixedPoint& handle, FixedPoint grabbed, FixedPoint drag) {
  Fixed g = FixedDivide(Length(handle), Length(PointSub(end, grabbed)));
  if (weight < kFixedHalf) g = FixedMultiply(2 * weight, g);
  const Fixed k = FixedMultiply(kHandlePull, g);
  handle = PointAdd(handle, Scale(k, drag));
}

void AdjustBothHandles(const BezierSegment& s, Fixed t, FixedPoint& h1, FixedPoint& h2, FixedPoint grabbed,
                       FixedPoint target, FixedPoint drag) {
  const Fixed u = kFixedOne - t;
  const bool grab_apart = SideOfChord(s, s.p3, grabbed) != SideOfChord(s, s.p3, target);
  const bool handles_together = SideOfChord(s, s.p3, s.c1) == SideOfChord(s, s.p3, s.c2);
  const FixedPoint half_drag{drag.x / 2, drag.y / 2};
  // The drag has crossed the chord of a curve whose handles lie on one side, so the bulge has to
  // change sides. The handle nearer the grab is rebuilt as two thirds of the way from its end to
  // the target plus half the drag; the other is adjusted as usual.
  if (grab_apart && handles_together) {
    if (t > 0x7FFF) {
      h2 = Scale(kTwoThirds, PointSub(PointAdd(half_drag, target), s.p3));
      AdjustHandle(s.p0, u, h1, grabbed, drag);
    } else {
      h1 = Scale(kTwoThirds, PointSub(PointAdd(half_drag, target), s.p0));
      AdjustHandle(s.p3, t, h2, grabbed, drag);
    }
    return;
  }
  AdjustHandle(s.p0, u, h1, grabbed, drag);
  AdjustHandle(s.p3, t, h2, grabbed, drag);
}

// A handle shorter than 0.1 on both axes is replaced by an eighth of the unit vector from
// its point towards `towards`.
void RebuildTinyHandle(FixedPoint point, FixedPoint towards, FixedPoint& handle, FixedPoint& control) {
  handle = PointSub(control, point);
  if (WrapAbs(handle.x) >= kMissingHandle || WrapAbs(handle.y) >= kMissingHandle) return;
  FixedPoint unit{};
  FixedUnitVector(point, towards, unit);
  handle = {unit.x / 8, unit.y / 8};
  control = PointAdd(point, handle);
}

// Both angles are needed, since the arcsine of y cannot tell left from right, nor the arccosine of
// x up from down. Handles at 30 and 210 degrees have arcsines 30 and -30, which sum to 0, and
// arccosines 30 and 150, which sum to 180, so they count as opposite.
bool HandlesAlign(FixedPoint h1, FixedPoint h2) {
  FixedPoint o{}, v{};
  FixedUnitVector({0, 0}, h1, o);
  FixedUnitVector({0, 0}, h2, v);
  const int64_t asin_o = FixedAsinDeg(o.y), asin_v = FixedAsinDeg(v.y);
  const int64_t acos_o = FixedAcosDeg(o.x), acos_v = FixedAcosDeg(v.x);
  const bool same_way = std::llabs(asin_o - asin_v) < kSameWayDegrees && std::llabs(acos_o - acos_v) < kSameWayDegrees;
  const int64_t acos_sum = acos_o + acos_v;
  const bool opposite = std::llabs(asin_o + asin_v) < kSameWayDegrees && acos_sum > (160LL << 16) &&
                        acos_sum < (200LL << 16);
  return same_way || opposite;
}

// Limits the change of a handle's length factor to `limit` units.
Fixed LimitFactor(Fixed factor, Fixed handle_length, Fixed limit) {
  if (handle_length == 0) return factor;
  const int64_t change = std::llabs(int64_t{factor} - kFixedOne);
  if ((change * handle_length) >> 16 <= limit) return factor;
  const int64_t step = FixedDivide(limit, handle_length);
  return Saturate(factor <= kFixedOne ? kFixedOne - step : kFixedOne + step);
}

}  // namespace

void SetSegmentHitLimit(Fixed distance) { ToolsState().segment_hit_limit = distance; }
Fixed GetSegmentHitLimit() { return ToolsState().segment_hit_limit; }

// The parameter comes from the longer axis, which avoids dividing by a tiny difference. For the
// line (0, 0) to (10, 5) and the pointer (4, 3), t is 0.4, the point found is (4, 2) and the
// distance 1. If the pointer falls beyond either end, the limit itself is returned, so callers
// must test for less than it.
Fixed NearestPointOnLine(const BezierSegment& s, FixedPoint& point, Fixed& t_out) {
  const Fixed limit = GetSegmentHitLimit();
  const FixedPoint d = PointSub(s.p3, s.p0);
  Fixed t;
  if (WrapAbs(d.y) < WrapAbs(d.x)) {
    t = FixedDivide(WrapSub(point.x, s.p0.x), d.x);
  } else if (d.y != 0) {
    t = FixedDivide(WrapSub(point.y, s.p0.y), d.y);
  } else {
    // A line of no length matches only a pointer exactly on it; -1 sends anything else to the
    // range test below.
    t = point == s.p0 ? 0 : -kFixedOne;
  }
  if (t < 0 || t > kFixedOne) return limit;
  const FixedPoint q = PointAdd(s.p0, {FixedMultiply(d.x, t), FixedMultiply(d.y, t)});
  const Fixed distance = Length(PointSub(q, point));
  if (distance < limit) {
    t_out = t;
    point = q;
  }
  return distance;
}

Fixed NearestPointOnSegment(const BezierSegment& s, FixedPoint& point, Fixed& t_out) {
  BezierPoly poly{};
  if (BezierToPoly(s, poly)) return NearestPointOnLine(s, point, t_out);
  const Fixed limit = GetSegmentHitLimit();
  // Subtracting the pointer puts it at the origin, so the curve's value is the vector from the
  // pointer to the curve. Adding the residual to the pointer later gives the point on the curve.
  poly.d = PointSub(poly.d, point);
  Fixed best = limit;
  FixedPoint residual{};
  Fixed best_t = 0;
  TryRoots(poly, true, best, residual, best_t);
  TryRoots(poly, false, best, residual, best_t);
  if (best < limit) {
    point = PointAdd(point, residual);
    t_out = best_t;
  }
  return best;
}

// The control point moves by the same amount as its end, so the handle keeps its length and
// direction. Any end value other than 1 means the start.
void MoveSegmentEnd(const BezierSegment& s, int end, FixedPoint to, BezierSegment& out) {
  out = s;
  if (end == 1) {
    out.p3 = to;
    out.c2 = PointAdd(s.c2, PointSub(to, s.p3));
  } else {
    out.p0 = to;
    out.c1 = PointAdd(s.c1, PointSub(to, s.p0));
  }
}

// The direction need not have unit length, as the result is divided by its squared length; a zero
// direction answers the origin. Origin (0, 5), direction (2, 0) and point (7, 9) give (7, 5).
FixedPoint ProjectOnLine(FixedPoint origin, FixedPoint direction, FixedPoint point) {
  const double a = FixedToDouble(direction.x), b = FixedToDouble(direction.y);
  const double c = a * a + b * b;
  if (c == 0) return origin;
  const double f = a * FixedToDouble(point.x) + b * FixedToDouble(point.y);
  const double g = b * FixedToDouble(origin.x) - a * FixedToDouble(origin.y);
  return {DoubleToFixed((a * f + b * g) / c), DoubleToFixed((b * f - a * g) / c)};
}

// The input segment is a reference into the request, and its control points may be rewritten on
// the way. A caller that needs the old shape must keep its own copy.
void SegmentDragReshape(ReshapeRequest& r) {
  BezierSegment& s = r.segment;
  BezierSegment& o = r.out;
  const Fixed t = r.t;
  o = s;
  if (t <= kMoveEndBelow) {
    MoveSegmentEnd(s, 0, r.target, o);
    return;
  }
  if (t >= kMoveEndAbove) {
    MoveSegmentEnd(s, 1, r.target, o);
    return;
  }
  const FixedPoint delta = PointSub(r.target, r.grabbed);
  const Fixed u = kFixedOne - t;

  if (TripleIsNearlyStraight(s, kMoveEndBelow)) {
    // A nearly straight segment has no useful handles, so they start as a quarter of the chord
    // from each end, pointing at each other. The new control points then go through the general
    // steps below.
    FixedPoint h1{PointSub(s.p3, s.p0).x >> 2, PointSub(s.p3, s.p0).y >> 2};
    FixedPoint h2{WrapNeg(h1.x), WrapNeg(h1.y)};
    AdjustHandle(s.p0, u, h1, r.grabbed, delta);
    AdjustHandle(s.p3, t, h2, r.grabbed, delta);
    const int64_t w = std::llabs(int64_t{delta.x}) + std::llabs(int64_t{delta.y});
    Fixed f = kFixedOne;
    // A drag of more than 50 units, counted as |dx| + |dy|, is damped by the square of 50 over its
    // size. At 100 units the ratio is 0.5, so only a quarter of the drag is applied in this second
    // adjustment.
    if (w > (50LL << 16)) {
      const Fixed q = FixedDivide(50 << 16, Saturate(w));
      f = FixedMultiply(q, q);
    }
    AdjustBothHandles(s, t, h1, h2, r.grabbed, r.target, Scale(f, delta));
    s.c1 = PointAdd(s.p0, h1);
    s.c2 = PointAdd(s.p3, h2);
  }

  FixedPoint h1{}, h2{};
  RebuildTinyHandle(s.p0, s.c2, h1, s.c1);
  // This follows the first call on purpose-neutral ground: it aims at s.c1, which that call may
  // just have replaced.
  RebuildTinyHandle(s.p3, s.c1, h2, s.c2);

  // Nearly parallel handles would make the determinant below close to zero, so the control points
  // are moved directly and projected back onto their handle lines, which keeps the tangent
  // directions. At t 0.25 the first moves by 2.25 times the drag and the second by 0.75 times
  // before projection.
  if (HandlesAlign(h1, h2)) {
    const Fixed three_u = WrapMul(u, 3);
    o.c1 = ProjectOnLine(s.p0, h1, PointAdd(s.c1, Scale(three_u, delta)));
    o.c2 = ProjectOnLine(s.p3, h2, PointAdd(s.c2, Scale(WrapSub(3 << 16, three_u), delta)));
    return;
  }

  // Handle lengths that put the curve through the target at t.
  const Fixed uu = FixedMultiply(u, u), tt = FixedMultiply(t, t);
  // The weights of each end and its control point are merged, because a control point is its end
  // plus a scaled handle. At t 0.5 both k values are 0.375 and b0 and b3 are 0.5. What remains of
  // the target must come from the two handles, giving two equations for alpha and beta.
  const Fixed k1 = FixedMultiply(3 * uu, t);
  const Fixed k2 = FixedMultiply(3 * u, tt);
  const Fixed b0 = FixedMultiply(uu, u) + k1;
  const Fixed b3 = FixedMultiply(tt, t) + k2;
  const FixedPoint rest = PointSub(PointSub(r.target, Scale(b0, s.p0)), Scale(b3, s.p3));
  const double det = FixedToDouble(h1.x) * FixedToDouble(h2.y) - FixedToDouble(h2.x) * FixedToDouble(h1.y);
  Fixed alpha = kFixedOne, beta = kFixedOne;
  // A zero determinant or weight would mean dividing by zero; the factors then stay at 1 and the
  // handles keep their length.
  if (det != 0 && k1 != 0 && k2 != 0) {
    const double rx = FixedToDouble(rest.x), ry = FixedToDouble(rest.y);
    alpha = DoubleToFixed((rx * FixedToDouble(h2.y) - FixedToDouble(h2.x) * ry) / (FixedToDouble(k1) * det));
    beta = DoubleToFixed((ry * FixedToDouble(h1.x) - rx * FixedToDouble(h1.y)) / (FixedToDouble(k2) * det));
  }
  const Fixed drag = Length(delta);
  // Caps how far a handle's length may change in one drag, at eight times a drag shorter than 5
  // units and four times a longer one. A drag of 4 allows 32 units and one of 10 allows 40.
  const Fixed limit = Saturate(int64_t{drag} * (drag < (5 << 16) ? 8 : 4));
  alpha = LimitFactor(alpha, Length(h1), limit);
  beta = LimitFactor(beta, Length(h2), limit);
  o.c1 = PointAdd(o.p0, Scale(alpha, h1));
  o.c2 = PointAdd(o.p3, Scale(beta, h2));
}
