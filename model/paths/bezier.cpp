#include "model/paths/bezier.h"

#include <cmath>
#include <cstdlib>

#include "geometry/geometry_aliases.h"
#include "model/paths/fixed_geometry.h"
#include "model/paths/segment_predicates.h"
#include "runtime/numeric/rect_ops.h"

namespace {

constexpr Fixed kHalf = 0x8000;
constexpr Fixed kTinyChord = 512;      // 1/128 unit
constexpr Fixed kNearEnd = 0xFE00;
constexpr Fixed kPixelStep = 2048;     // 1/32
constexpr Fixed kNearEnough = 0xA0000; // 10.0
constexpr Fixed kBezierFarAway = 0x7FFF0000;
constexpr Fixed kBezierLinearLimit = 32;

Fixed Mix(Fixed a, Fixed b, Fixed t) { return WrapAdd(a, FixedMultiply(WrapSub(b, a), t)); }
FixedPoint Mix(FixedPoint a, FixedPoint b, Fixed t) { return {Mix(a.x, b.x, t), Mix(a.y, b.y, t)}; }
Fixed Avg(Fixed a, Fixed b) { return static_cast<Fixed>((static_cast<int64_t>(a) + b) >> 1); }
FixedPoint Avg(FixedPoint a, FixedPoint b) { return {Avg(a.x, b.x), Avg(a.y, b.y)}; }

void PolyCoord(Fixed p0, Fixed p1, Fixed p2, Fixed p3, Fixed& a, Fixed& b, Fixed& c, Fixed& d) {
  d = p0;
  c = WrapMul(WrapSub(p1, p0), 3);
  b = WrapSub(WrapSub(WrapMul(p2, 3), WrapMul(p1, 3)), c);
  a = WrapSub(WrapSub(WrapSub(p3, d), c), b);
}

void ExtremesCoord(Fixed a, Fixed b, Fixed c, Fixed d, Fixed& e1, Fixed& e2) {
  e2 = WrapAdd(WrapAdd(a, b), WrapAdd(c, d));
  e1 = d;
  Fixed r1 = 0, r2 = 0;
  const int16_t n = SolveQuadratic(WrapMul(a, 3), WrapMul(b, 2), c, r1, r2);
  if (n >= 1) e1 = CubicPolyEval(a, b, c, d, r1);
  if (n == 2) e2 = CubicPolyEval(a, b, c, d, r2);
}

Fixed ClampUnit(Fixed t) { return t < 0 ? 0 : (t > kFixedOne ? kFixedOne : t); }

// The rectangle of the control points.
void ControlBox(const BezierSegment& s, Fixed& lx, Fixed& ly, Fixed& hx, Fixed& hy) {
  lx = hx = s.p0.x;
  ly = hy = s.p0.y;
  for (const FixedPoint& p : {s.c1, s.c2, s.p3}) {
    lx = std::min(lx, p.x);
    hx = std::max(hx, p.x);
    ly = std::min(ly, p.y);
    hy = std::max(hy, p.y);
  }
}

bool BoxesApart(const BezierSegment& a, const BezierSegment& b) {
  Fixed alx, aly, ahx, ahy, blx, bly, bhx, bhy;
  ControlBox(a, alx, aly, ahx, ahy);
  ControlBox(b, blx, bly, bhx, bhy);
  return bhx < alx || ahx < blx || bhy < aly || ahy < bly;
}

bool ChordTiny(const BezierSegment& s) {
  return std::abs(static_cast<int64_t>(s.p3.x) - s.p0.x) < kTinyChord &&
         std::abs(static_cast<int64_t>(s.p3.y) - s.p0.y) < kTinyChord;
}

FixedPoint ChordMid(const BezierSegment& s) { return Avg(s.p0, s.p3); }

void HalveSpan(const BezierSpan& s, BezierSpan& first, BezierSpan& second) {
  const Fixed m = Avg(s.t0, s.t1);
  BezierSplit(s.seg, kHalf, first.seg, second.seg);
  first.t0 = s.t0;
  first.t1 = m;
  second.t0 = m;
  second.t1 = s.t1;
}

// Search of BezierCrossing (reorder and end test set) or of BezierMeet.
bool Subdivide(BezierSpan& a, BezierSpan& b, bool crossing) {
  if (BoxesApart(a.seg, b.seg)) return false;
  if ((ChordTiny(a.seg) && ChordTiny(b.seg)) || a.t0 == a.t1 || b.t0 == b.t1) {
    const FixedPoint ma = ChordMid(a.seg), mb = ChordMid(b.seg);
    const int64_t dx = std::abs(static_cast<int64_t>(ma.x) - mb.x);
    const int64_t dy = std::abs(static_cast<int64_t>(ma.y) - mb.y);
    if (!crossing) return dx <= kTinyChord - 1 && dy <= kTinyChord - 1;
    auto at_end = [](const BezierSpan& s) { return s.t1 < kTinyChord || s.t0 > kNearEnd; };
    if (at_end(a) && at_end(b)) return false;
    return dx < kTinyChord && dy < kTinyChord;
  }
  BezierSpan halves_a[2], halves_b[2];
  HalveSpan(a, halves_a[0], halves_a[1]);
  HalveSpan(b, halves_b[0], halves_b[1]);
  if (crossing) {
    auto order = [](BezierSpan h[2]) {
      const int64_t m = h[0].t1;
      const int64_t first = std::abs(h[0].t0 + m - kFixedOne);
      const int64_t second = std::abs(m + h[1].t1 - kFixedOne);
      if (second < first) std::swap(h[0], h[1]);
    };
    order(halves_a);
    order(halves_b);
  }
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 2; ++j) {
      BezierSpan x = halves_a[i], y = halves_b[j];
      if (Subdivide(x, y, crossing)) {
        a = x;
        b = y;
        return true;
      }
    }
  }
  return false;
}

void CollapseTo(BezierSpan& s, Fixed t, FixedPoint p) {
  s.t0 = s.t1 = t;
  s.seg.p0 = s.seg.p3 = p;
}

// Before and after points of curve `k` at parameter p (step 4 of the classification).
void NeighbourPoints(CrossingWorkspace& w, int k, Fixed p, FixedPoint& before, FixedPoint& after) {
  BezierStepToNextPixel(w.current_poly[k], p, kPixelStep, after);
  if (p < kPixelStep) {
    BezierStepToNextPixel(w.previous_poly[k], kFixedOne, -kPixelStep, before);
  } else {
    BezierStepToNextPixel(w.current_poly[k], p, -kPixelStep, before);
  }
}

void Classify(CrossingWorkspace& w, int k) {
  for (int c = 0; c < 2; ++c) {
    if (!w.flags[6 + c]) {
      BezierToPoly(w.current[c], w.current_poly[c]);
      w.flags[6 + c] = 1;
    }
    if (!w.flags[4 + c]) {
      BezierToPoly(w.previous[c], w.previous_poly[c]);
      w.flags[4 + c] = 1;
    }
  }
  const Fixed p1 = w.params[k], p2 = w.params[k + 4];
  FixedPoint before1, after1, before2, after2;
  NeighbourPoints(w, 0, p1, before1, after1);
  NeighbourPoints(w, 1, p2, before2, after2);
  if (p1 > 0xFFFF || p2 > 0xFFFF) {
    w.flags[k] = 1;
    return;
  }
  FixedPoint at{};
  w.flags[k] = LineSegmentsCross(before1, after1, before2, after2, &at) ? 0 : 1;
}

}  // namespace

void QuadToCubicSegment(Fixed x0, Fixed y0, Fixed cx, Fixed cy, Fixed x1, Fixed y1,
                        BezierSegment& out) {
  out.p0 = {x0, y0};
  out.p3 = {x1, y1};
  out.c1 = {WrapAdd(x0, WrapMul(WrapSub(cx, x0), 2) / 3), WrapAdd(y0, WrapMul(WrapSub(cy, y0), 2) / 3)};
  out.c2 = {WrapAdd(out.c1.x, WrapSub(x1, x0) / 3), WrapAdd(out.c1.y, WrapSub(y1, y0) / 3)};
}

bool BezierToPoly(const BezierSegment& s, BezierPoly& out) {
  if (TripleIsStraight(s)) {
    out.a = out.b = {0, 0};
    out.c = PointSub(s.p3, s.p0);
    out.d = s.p0;
    return true;
  }
  PolyCoord(s.p0.x, s.c1.x, s.c2.x, s.p3.x, out.a.x, out.b.x, out.c.x, out.d.x);
  PolyCoord(s.p0.y, s.c1.y, s.c2.y, s.p3.y, out.a.y, out.b.y, out.c.y, out.d.y);
  return false;
}

bool BezierToPolyFromCoords(Fixed x0, Fixed y0, Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3,
                            Fixed y3, BezierPoly& out) {
  return BezierToPoly(BezierSegment{{x0, y0}, {x1, y1}, {x2, y2}, {x3, y3}}, out);
}

void PolyPointAt(const BezierPoly& p, Fixed t, FixedPoint& out) {
  auto horner = [t](Fixed a, Fixed b, Fixed c, Fixed d) {
    return WrapAdd(FixedMultiply(WrapAdd(FixedMultiply(WrapAdd(FixedMultiply(a, t), b), t), c), t), d);
  };
  out = {horner(p.a.x, p.b.x, p.c.x, p.d.x), horner(p.a.y, p.b.y, p.c.y, p.d.y)};
}

void BezierSplit(const BezierSegment& s, Fixed t, BezierSegment& left, BezierSegment& right) {
  if (TripleIsStraight(s)) {
    const FixedPoint m = Mix(s.p0, s.p3, t);
    left = {s.p0, s.p0, m, m};
    right = {m, m, s.p3, s.p3};
    return;
  }
  if (t == kHalf) {
    BezierSplitHalf(s, left, right);
    return;
  }
  const FixedPoint l1 = Mix(s.p0, s.c1, t), m = Mix(s.c1, s.c2, t), r2 = Mix(s.c2, s.p3, t);
  const FixedPoint l2 = Mix(l1, m, t), r1 = Mix(m, r2, t), mid = Mix(l2, r1, t);
  left = {s.p0, l1, l2, mid};
  right = {mid, r1, r2, s.p3};
}

void BezierSplitHalf(const BezierSegment& s, BezierSegment& left, BezierSegment& right) {
  const FixedPoint l1 = Avg(s.p0, s.c1), r2 = Avg(s.c2, s.p3), m = Avg(s.c1, s.c2);
  const FixedPoint l2 = Avg(m, l1), r1 = Avg(m, r2), mid = Avg(l2, r1);
  const BezierSegment src = s;  // left or right may alias s
  left = {src.p0, l1, l2, mid};
  right = {mid, r1, r2, src.p3};
}

void PolyExtremes(const BezierPoly& p, FixedPoint& e1, FixedPoint& e2) {
  ExtremesCoord(p.a.x, p.b.x, p.c.x, p.d.x, e1.x, e2.x);
  ExtremesCoord(p.a.y, p.b.y, p.c.y, p.d.y, e1.y, e2.y);
}

void BezierBounds(const BezierSegment& s, Rect& out, BezierPoly* poly) {
  BezierPoly local;
  BezierPoly& p = poly != nullptr ? *poly : local;
  BezierToPoly(s, p);
  out = {s.p0.x, s.p0.y, s.p0.x, s.p0.y};
  RectExtendByPoint(out, s.p3.x, s.p3.y);
  FixedPoint e1, e2;
  PolyExtremes(p, e1, e2);
  RectExtendByPoint(out, e1.x, e1.y);
  RectExtendByPoint(out, e2.x, e2.y);
}

namespace {

// How far inside the box a control point must lie: 4.0, in 16.16.
constexpr int64_t kControlsInside = 4 * 65536;

// Whether the ends of a curve lie within lo..hi on one axis and its controls at least
// kControlsInside inside.
bool AxisHullInside(int64_t p0, int64_t p1, int64_t p2, int64_t p3, int64_t lo, int64_t hi) {
  return p0 >= lo && p0 <= hi && p3 >= lo && p3 <= hi && p1 >= lo + kControlsInside &&
         p1 <= hi - kControlsInside && p2 >= lo + kControlsInside && p2 <= hi - kControlsInside;
}

// Whether the polynomial of a curve on one axis (PolyCoord's d, c, b, a) and Horner's partial
// sums for a t between 0 and 1 (each below |a|+|b|+|c|+|d| and three units of rounding) are
// worked without wrapping. The coefficients are sums and differences of words that wrap
// alike, so they come out right whenever their own values fit.
bool AxisPolynomialFits(int64_t p0, int64_t p1, int64_t p2, int64_t p3) {
  const int64_t c = 3 * (p1 - p0);
  const int64_t b = 3 * (p2 - p1) - c;
  const int64_t a = p3 - p0 - c - b;
  return std::abs(a) + std::abs(b) + std::abs(c) + std::abs(p0) < (int64_t{1} << 31) - 8;
}

}  // namespace

// The values ExtremesCoord finds other than the ends come from roots t strictly between 0 and 1
// (CubicPolyEval gives an end for any other t), worked by Horner's rule with three roundings
// of at most a unit each: under 3 units from the curve's true value there. With the ends
// within the box and both controls at least kControlsInside inside, the curve at t stays
// 3t(1-t)·kControlsInside inside, and t(1-t) is at least 1/65537 for a 16.16 t in (0, 1):
// over 11 units, more than the roundings take.
bool BezierBoundsWithin(const BezierSegment& s, const Rect& box) {
  return AxisHullInside(s.p0.x, s.c1.x, s.c2.x, s.p3.x, box.left, box.right) &&
         AxisHullInside(s.p0.y, s.c1.y, s.c2.y, s.p3.y, box.top, box.bottom) &&
         AxisPolynomialFits(s.p0.x, s.c1.x, s.c2.x, s.p3.x) &&
         AxisPolynomialFits(s.p0.y, s.c1.y, s.c2.y, s.p3.y);
}

Fixed BezierNearestParam(const BezierSegment& s, Fixed x, Fixed y) {
  BezierPoly p;
  BezierToPoly(s, p);
  auto search = [&](Fixed t, Fixed step, Fixed& best) {
    best = kBezierFarAway;
    while (std::abs(step) >= 4) {
      const Fixed candidate = t + step;
      FixedPoint at;
      PolyPointAt(p, candidate, at);
      const Fixed d = FixedLength(WrapSub(at.x, x), WrapSub(at.y, y));
      if (d >= best || candidate < 0 || candidate > kFixedOne) {
        step = -(step >> 1);
      } else {
        t = candidate;
        best = d;
      }
    }
    return t;
  };
  Fixed best = 0;
  const Fixed t = search(0, 0x4000, best);
  if (best <= kNearEnough) return t;
  return search(kFixedOne, -0x4000, best);
}

void BezierStepToNextPixel(const BezierPoly& p, Fixed t, Fixed step, FixedPoint& out) {
  t = ClampUnit(t);
  const bool x_varies = WrapAbs(WrapAdd(WrapAdd(p.a.x, p.b.x), p.c.x)) >= kHalf;
  const bool y_varies = WrapAbs(WrapAdd(WrapAdd(p.a.y, p.b.y), p.c.y)) >= kHalf;
  FixedPoint start;
  PolyPointAt(p, t, start);
  out = start;
  t = ClampUnit(t + step);
  for (;;) {
    const bool same_x = FixedRound(start.x) == FixedRound(out.x);
    if (!(same_x && x_varies)) {
      if (FixedRound(start.y) != FixedRound(out.y) || !y_varies) return;
    }
    if (t < 0 || t > kFixedOne) return;
    PolyPointAt(p, t, out);
    t += step;
  }
}

void BezierLeftmostPoint(FixedPoint out[3], const BezierSegment& s) {
  out[0] = out[1] = out[2] = s.p0;
  Fixed candidate = s.p3.x;
  Fixed t = 0;
  BezierPoly p;
  BezierToPoly(s, p);
  const double ax = p.a.x, bx = p.b.x, cx = p.c.x;
  const double disc = bx * bx - 3.0 * ax * cx;
  if (std::abs(static_cast<int64_t>(p.a.x)) <= kBezierLinearLimit) {
    if (std::abs(static_cast<int64_t>(p.b.x)) > kBezierLinearLimit) {
      const Fixed tt = WrapNeg(FixedDivide(p.c.x, WrapMul(p.b.x, 2)));
      if (tt > 0 && tt < kFixedOne) {
        t = tt;
        candidate = WrapAdd(FixedMultiply(WrapAdd(FixedMultiply(p.b.x, tt), p.c.x), tt), s.p0.x);
      }
    }
  } else if (disc > 0) {
    const Fixed h = DoubleToFixed(std::sqrt(disc));
    const Fixed a3 = WrapMul(p.a.x, 3);
    const Fixed t1 = FixedDivide(WrapSub(h, p.b.x), a3);
    const Fixed t2 = FixedDivide(WrapSub(WrapNeg(p.b.x), h), a3);
    const Fixed v1 = CubicPolyEval(p.a.x, p.b.x, p.c.x, p.d.x, t1);
    const Fixed v2 = CubicPolyEval(p.a.x, p.b.x, p.c.x, p.d.x, t2);
    if (v2 < v1) {
      candidate = v2;
      t = t2;
    } else {
      candidate = v1;
      t = t1;
    }
  } else if (disc == 0) {
    t = FixedDivide(WrapNeg(p.b.x), WrapMul(p.a.x, 3));
    candidate = CubicPolyEval(p.a.x, p.b.x, p.c.x, p.d.x, t);
  }
  if (s.p3.x <= candidate) {
    t = kFixedOne;
    candidate = s.p3.x;
  }
  if (s.p0.x <= candidate) t = 0;
  const Fixed y = CubicPolyEval(p.a.y, p.b.y, p.c.y, p.d.y, t);
  if (candidate < s.p0.x) out[0] = {candidate, y};
  BezierStepToNextPixel(p, t, kPixelStep, out[1]);
  BezierStepToNextPixel(p, t, -kPixelStep, out[2]);
}

bool BezierCrossing(BezierSpan& a, BezierSpan& b) { return Subdivide(a, b, true); }

bool BezierMeet(BezierSpan& a, BezierSpan& b) {
  const BezierSegment& s1 = a.seg;
  const BezierSegment& s2 = b.seg;
  if (s1.p0 == s2.p3) {
    const FixedPoint p = s1.p0;
    CollapseTo(a, 0, p);
    CollapseTo(b, kFixedOne, p);
    return true;
  }
  if (s1.p0 == s2.p0) {
    const FixedPoint p = s1.p0;
    CollapseTo(a, 0, p);
    CollapseTo(b, 0, p);
    return true;
  }
  if (s1.p3 == s2.p0) {
    const FixedPoint p = s1.p3;
    CollapseTo(a, kFixedOne, p);
    CollapseTo(b, 0, p);
    return true;
  }
  if (s1.p3 == s2.p3) {
    const FixedPoint p = s1.p3;
    CollapseTo(a, kFixedOne, p);
    CollapseTo(b, kFixedOne, p);
    return true;
  }
  return Subdivide(a, b, false);
}

int16_t CrossingFindAll(CrossingWorkspace& w) {
  const int limit = w.flags[8] ? 4 : 1;
  int16_t found = 0;
  BezierSpan span1{w.current[0], 0, kFixedOne};
  BezierSpan span2{w.current[1], 0, kFixedOne};
  BezierSegment rest = w.current[0];
  Fixed s = 0;  // where the rest of curve 1 starts on the whole segment
  Fixed previous_p2 = 0;
  while (found < limit && BezierMeet(span1, span2)) {
    const Fixed m1 = Avg(span1.t0, span1.t1);
    const Fixed p1 = WrapAdd(FixedMultiply(m1, kFixedOne - s), s);
    const Fixed p2 = Avg(span2.t0, span2.t1);
    w.params[found] = p1;
    w.params[found + 4] = p2;
    if (p1 > kFixedOne || p2 > kFixedOne) break;
    const bool repeat = (p1 == s || p2 == previous_p2) && s != 0 && previous_p2 != 0;
    if (!repeat) {
      Classify(w, found);
      ++found;
    }
    previous_p2 = p2;
    s = p1 + kPixelStep;
    if (span1.t1 + kPixelStep > 0xFFFF) break;
    BezierSegment left, right;
    BezierSplit(rest, span1.t1 + kPixelStep, left, right);
    rest = right;
    span1 = {rest, 0, kFixedOne};
    span2 = {w.current[1], 0, kFixedOne};
  }
  w.word = 0;
  return found;
}

int16_t SegmentCrossingCount(CrossingWorkspace& w) {
  for (int i = 4; i <= 8; ++i) w.flags[i] = 0;
  Rect r1, r2, overlap;
  BezierBounds(w.current[0], r1, &w.current_poly[0]);
  BezierBounds(w.current[1], r2, &w.current_poly[1]);
  if (!RectIntersect(r1, r2, overlap)) return 0;
  w.flags[6] = w.flags[7] = w.flags[8] = 1;
  const int16_t n = CrossingFindAll(w);
  int16_t crossings = n;
  for (int k = 0; k < n; ++k) {
    if (w.flags[k]) --crossings;
  }
  return crossings;
}
