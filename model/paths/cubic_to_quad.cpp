/*
 * Turns one cubic segment into a run of quadratics that share end points. The curve and its
 * derivative are first put in polynomial form, from which the one, two and three piece attempts
 * read points and tangents, each attempt being measured against the cubic. When none fits, the
 * segment is halved and each half goes through the same steps, left before right, so the output
 * list stays in drawing order. The walk procedure at the end replays that list as quadto calls.
 */
#include "model/paths/cubic_to_quad.h"

#include <algorithm>
#include <optional>

#include "model/paths/bezier.h"
#include "model/paths/fixed_geometry.h"
#include "model/paths/segment_predicates.h"

namespace {

constexpr Fixed kShortTangent = 0x8000;  // |x| + |y| below half a unit
constexpr Fixed kAxisRatio = 256;
constexpr int kMaxHalvings = 6;
constexpr Fixed kErrorStep = 0x800;

struct Curve {
  BezierSegment seg;
  BezierPoly poly;
  BezierPoly derivative;  // 3A·t² + 2B·t + C in the same record shape
};

// The derivative is stored as a cubic with a zero leading term, so At evaluates positions and
// tangents alike. Its coefficients move down one place: 3A goes in b, 2B in c, C in d.
Curve Prepare(const BezierSegment& s) {
  Curve c{s, {}, {}};
  BezierToPoly(s, c.poly);
  c.derivative.a = {0, 0};
  c.derivative.b = {WrapMul(c.poly.a.x, 3), WrapMul(c.poly.a.y, 3)};
  c.derivative.c = {WrapMul(c.poly.b.x, 2), WrapMul(c.poly.b.y, 2)};
  c.derivative.d = c.poly.c;
  return c;
}

FixedPoint At(const BezierPoly& p, Fixed t) {
  FixedPoint out;
  PolyPointAt(p, t, out);
  return out;
}

// A ratio under 256 in 16.16 is a slope under 1/256: for (1, 300) the quotient is 218, so x
// becomes 0. The zero tests avoid dividing by zero and keep the second line from clearing y once x
// is gone.
void SnapToAxisDirection(FixedPoint& t) {
  if (t.y != 0 && FixedDivide(WrapAbs(t.x), WrapAbs(t.y)) < kAxisRatio) t.x = 0;
  if (t.x != 0 && FixedDivide(WrapAbs(t.y), WrapAbs(t.x)) < kAxisRatio) t.y = 0;
}

bool Short(FixedPoint t) {
  return static_cast<int64_t>(WrapAbs(t.x)) + WrapAbs(t.y) < kShortTangent;
}

// The control between on-curve points u and w with tangents tu and tw.
std::optional<FixedPoint> Control(FixedPoint u, FixedPoint tu, FixedPoint w, FixedPoint tw) {
  FixedPoint q;
  if (!LineIntersect(u, tu, w, tw, q)) return std::nullopt;
  // A crossing outside the span of u and w on both axes is replaced by their midpoint. With u (0,
  // 0) and w (10, 0), a crossing at (20, 5) gives (5, 0).
  if (!ValueBetween(q.x, u.x, w.x) && !ValueBetween(q.y, u.y, w.y)) {
    q = {static_cast<Fixed>((static_cast<int64_t>(u.x) + w.x) >> 1),
         static_cast<Fixed>((static_cast<int64_t>(u.y) + w.y) >> 1)};
  }
  return q;
}

// The three attempts; the result holds p0, q1, e1, …, p3, or nothing.
std::vector<FixedPoint> Attempts(const Curve& c) {
  const BezierSegment& s = c.seg;
  FixedPoint t0 = At(c.derivative, 0), t1 = At(c.derivative, kFixedOne);
  // A control lying on its end point leaves no direction there, so the tangent is taken an eighth
  // of the way in instead.
  if (Short(t0)) t0 = At(c.derivative, 0x2000);
  if (Short(t1)) t1 = At(c.derivative, 0xE000);
  SnapToAxisDirection(t0);
  SnapToAxisDirection(t1);

  if (auto q = Control(s.p0, t0, s.p3, t1)) {
    if (QuadErrorAgainstCubic(s, s.p0, *q, s.p3) <= kCubicToQuadTolerance) return {s.p0, *q, s.p3};
  }
  const FixedPoint m = At(c.poly, 0x8000), tm = At(c.derivative, 0x8000);
  const auto q1 = Control(s.p0, t0, m, tm), q2 = Control(m, tm, s.p3, t1);
  if (q1 && q2) {
    // Each piece is measured against the whole cubic, since the nearest-point search needs no
    // matching parameter range.
    const Fixed e = std::max(QuadErrorAgainstCubic(s, s.p0, *q1, m),
                             QuadErrorAgainstCubic(s, m, *q2, s.p3));
    if (e <= kCubicToQuadTolerance) return {s.p0, *q1, m, *q2, s.p3};
  }
  const FixedPoint a = At(c.poly, 0x5555), ta = At(c.derivative, 0x5555);
  const FixedPoint b = At(c.poly, 0xAAAA), tb = At(c.derivative, 0xAAAA);
  const auto r1 = Control(s.p0, t0, a, ta), r2 = Control(a, ta, b, tb), r3 = Control(b, tb, s.p3, t1);
  if (r1 && r2 && r3) {
    // Three quadratics are held to the same bound as one or two.
    const Fixed e = std::max({QuadErrorAgainstCubic(s, s.p0, *r1, a), QuadErrorAgainstCubic(s, a, *r2, b),
                              QuadErrorAgainstCubic(s, b, *r3, s.p3)});
    if (e <= kCubicToQuadTolerance) return {s.p0, *r1, a, *r2, b, *r3, s.p3};
  }
  return {};
}

void Convert(const BezierSegment& s, int depth, std::vector<FixedPoint>& points) {
  std::vector<FixedPoint> result = Attempts(Prepare(s));
  if (!result.empty()) {
    // The first point is skipped because it is the start, already held by the caller or appended
    // as the end of the piece before.
    points.insert(points.end(), result.begin() + 1, result.end());
    return;
  }
  // Depth starts at 0, so six halvings give at most 64 pieces and the recursion must end.
  if (depth >= kMaxHalvings) {
    // A sixty-fourth of a curve: the quadratic whose control averages the two that each
    // end's tangent gives.
    const FixedPoint q{
        static_cast<Fixed>((3 * (static_cast<int64_t>(s.c1.x) + s.c2.x) - s.p0.x - s.p3.x) / 4),
        static_cast<Fixed>((3 * (static_cast<int64_t>(s.c1.y) + s.c2.y) - s.p0.y - s.p3.y) / 4)};
    points.push_back(q);
    points.push_back(s.p3);
    return;
  }
  BezierSegment left, right;
  BezierSplitHalf(s, left, right);
  Convert(left, depth + 1, points);
  Convert(right, depth + 1, points);
}

}  // namespace

Fixed QuadErrorAgainstCubic(const BezierSegment& cubic, FixedPoint u, FixedPoint q, FixedPoint w) {
  BezierSegment quad;
  QuadToCubicSegment(u.x, u.y, q.x, q.y, w.x, w.y, quad);
  BezierPoly quad_poly, cubic_poly;
  BezierToPoly(quad, quad_poly);
  BezierToPoly(cubic, cubic_poly);
  Fixed worst = 0;
  // Every 1/32, which includes the eighths: between eighths a quadratic can stray further.
  for (Fixed t = kErrorStep; t < kFixedOne; t += kErrorStep) {
    const FixedPoint p = At(quad_poly, t);
    // Comparing with the nearest point, not the point at the same t, keeps a mere difference in
    // speed along the curve from counting as error.
    const FixedPoint near = At(cubic_poly, BezierNearestParam(cubic, p.x, p.y));
    worst = std::max(worst, FixedLength(WrapSub(p.x, near.x), WrapSub(p.y, near.y)));
  }
  return worst;
}

void CubicToQuadPoints(const BezierSegment& cubic, std::vector<FixedPoint>& points) {
  if (TripleIsStraight(cubic)) return;
  Convert(cubic, 0, points);
}

void WalkCubicToQuad(Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3, PathWalkContext& c) {
  std::vector<FixedPoint> points;
  CubicToQuadPoints(BezierSegment{c.current, {x1, y1}, {x2, y2}, {x3, y3}}, points);
  if (points.empty()) {
    if (c.lineto != nullptr) c.lineto(x3, y3, c);
    return;
  }
  if (c.quadto == nullptr) return;
  for (size_t k = 0; k + 1 < points.size(); k += 2) {
    // Each quadratic must start from the end of the one before: for q1, m, q2, p3 the second pass
    // has k = 2 and sets current to points[1], which is m.
    c.current = k == 0 ? c.current : points[k - 1];
    c.quadto(points[k].x, points[k].y, points[k + 1].x, points[k + 1].y, c);
  }
}
