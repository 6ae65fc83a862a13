#include "geometry/engine/bez_curve.h"

#include <algorithm>
#include <cmath>

#include "geometry/engine/bez_numerics.h"

namespace {

bool Within3EpsOfXY(BezPoint p, double x, double y) {
  return std::fabs(p.x - x) < 3.0 * kBezEpsilon && std::fabs(p.y - y) < 3.0 * kBezEpsilon;
}

}  // namespace

void BezierSplitDouble(double t, const BezCurve& k, BezCurve* left, BezCurve* right) {
  if (BezCurveIsStraight(k)) {
    const BezPoint m = bez_detail::LerpOrMid(k.p0, k.p3, t);
    *left = {k.p0, k.p0, m, m};
    *right = {m, m, k.p3, k.p3};
    return;
  }
  bez_detail::DeCasteljau(t, t == 0.5, k, left, right);
}

void BezierSplitParametric(double t, const BezCurve& k, BezCurve* left, BezCurve* right) {
  bez_detail::DeCasteljau(t, false, k, left, right);
  if (BezCurveIsStraight(k)) {
    left->p1 = left->p0;
    left->p2 = left->p3;
    right->p1 = right->p0;
    right->p2 = right->p3;
  }
}

// The split point of BezierSplitDouble alone, by the same operations.
BezPoint BezCurvePointAt(const BezCurve& k, double t) {
  if (BezCurveIsStraight(k)) return bez_detail::LerpOrMid(k.p0, k.p3, t);
  const bool exact_half = t == 0.5;
  auto lerp = [&](BezPoint p, BezPoint q) {
    return exact_half ? bez_detail::Mid(p, q) : BezLerp(p, q, t);
  };
  const BezPoint b = lerp(k.p1, k.p2);
  return lerp(lerp(lerp(k.p0, k.p1), b), lerp(b, lerp(k.p2, k.p3)));
}

namespace {

// Whether the box of the piece's four points reaches (x, y), a little farther on the low side
// of each axis than on the high side. Where the processor has vectors of two doubles both axes
// are tested at once, without branches, on the box BezCurveBox takes; else across first: most
// points a box misses it misses across, and its height is then not needed.
[[gnu::always_inline]] inline bool BoxReaches(const BezCurve& k, double x, double y) {
#if defined(__SSE2__)
  __m128d least, greatest;
  BezCurveBoxCorners(k, &least, &greatest);
  // The point put together in registers: through memory, its two halves' stores would hold up
  // the one load of both.
  const __m128d point = _mm_unpacklo_pd(_mm_set_sd(x), _mm_set_sd(y));
  const __m128d low_reaches =
      _mm_cmple_pd(least, _mm_add_pd(point, _mm_set1_pd(kBezEpsilon / 4.0)));
  const __m128d high_reaches =
      _mm_cmpge_pd(greatest, _mm_sub_pd(point, _mm_set1_pd(kBezEpsilon / 2.0)));
  return _mm_movemask_pd(_mm_and_pd(low_reaches, high_reaches)) == 3;
#else
  return BezLeastOf(k.p0.x, k.p1.x, k.p2.x, k.p3.x) <= x + kBezEpsilon / 4.0 &&
         BezGreatestOf(k.p0.x, k.p1.x, k.p2.x, k.p3.x) >= x - kBezEpsilon / 2.0 &&
         BezLeastOf(k.p0.y, k.p1.y, k.p2.y, k.p3.y) <= y + kBezEpsilon / 4.0 &&
         BezGreatestOf(k.p0.y, k.p1.y, k.p2.y, k.p3.y) >= y - kBezEpsilon / 2.0;
#endif
}

// The search below a piece whose box reaches the point, down to pieces 21 halvings deep: each
// half is tested before it is searched, so that the halves the point misses (most of them)
// cost a box test and no call.
bool PointOnPiece(BezCurveSpan* span, double x, double y, int depth) {
  if (depth > 20) return true;
  BezCurveSpan first;
  BezCurveSpan second;
  BezSpanHalves(*span, &first, &second);
  if (BoxReaches(first.curve, x, y) && PointOnPiece(&first, x, y, depth + 1)) {
    *span = first;
    return true;
  }
  if (BoxReaches(second.curve, x, y) && PointOnPiece(&second, x, y, depth + 1)) {
    *span = second;
    return true;
  }
  return false;
}

// Whether the search over a whole curve may find (x, y): no point within 3 tolerances of an
// end is on the curve, nor one its box does not reach.
[[gnu::always_inline]] inline bool Searchable(const BezCurve& k, double x, double y) {
  return !Within3EpsOfXY(k.p0, x, y) && !Within3EpsOfXY(k.p3, x, y) && BoxReaches(k, x, y);
}

// The search for p over the whole curve, made in line by both of its callers: most points are
// turned away by the first tests, for which a call would cost as much as they do.
[[gnu::always_inline]] inline bool SearchWholeCurve(const BezCurve& curve, BezPoint p,
                                                    BezCurveSpan* piece) {
  if (!Searchable(curve, p.x, p.y)) return false;
  BezCurveSpan span = BezSpanOf(curve);
  if (!PointOnPiece(&span, p.x, p.y, 0)) return false;
  *piece = span;
  return true;
}

}  // namespace

bool BezPointOnCurve(BezCurveSpan* span, double x, double y, int16_t depth) {
  const bool reaches = depth == 0 ? Searchable(span->curve, x, y) : BoxReaches(span->curve, x, y);
  return reaches && PointOnPiece(span, x, y, depth);
}

bool BezCurveFindPoint(const BezCurve& curve, BezPoint p, BezCurveSpan* piece) {
  return SearchWholeCurve(curve, p, piece);
}

bool BezCurveHoldsPoint(const BezCurve& curve, BezPoint p) {
  BezCurveSpan piece;
  return SearchWholeCurve(curve, p, &piece);
}

void BezCurveNormalize(BezCurve* k) {
  if (k->p2 == k->p1) {
    if (k->p3 != k->p2 && k->p1 == k->p0) {
      k->p1 = k->p3;
      k->p2 = k->p3;
    }
    return;
  }
  if (k->p1 == k->p0 && k->p3 == k->p2) {
    k->p1 = k->p3;
    return;
  }
  if (k->p2 == k->p0 && k->p3 == k->p1) {
    k->p2 = k->p3;
    return;
  }
  if (BezNearLine(k->p0, k->p3, k->p1) && BezNearLine(k->p0, k->p3, k->p2)) {
    k->p1 = k->p3;
    k->p2 = k->p3;
  }
}

bool BezPointDeepInTriangle(BezPoint a, BezPoint b, BezPoint c, BezPoint p) {
  if (!BezPointInTriangle(a, b, c, p)) return false;
  const BezPoint ab = BezVecSub(a, b);
  const BezPoint cb = BezVecSub(c, b);
  auto at = [&](BezPoint v, double k) { return BezVecAdd(b, BezVecScale(v, k)); };
  if (BezPointInTriangle(b, c, at(ab, 0.25), p)) return true;
  if (BezPointInTriangle(b, a, at(cb, 0.25), p)) return true;
  if (BezPointInTriangle(b, at(cb, 0.75), at(ab, 0.5), p)) return true;
  if (BezPointInTriangle(b, at(cb, 0.5), at(ab, 0.75), p)) return true;
  return false;
}

bool BezCurveHasLoop(const BezCurve& k) {
  if (BezPointsNear(k.p0, k.p1) || BezPointsNear(k.p3, k.p2)) return false;
  if (BezControlLegsCross(k) &&
      !(BezTriangleArea(k.p3, k.p0, k.p1, 0.0) > BezTriangleArea(k.p3, k.p2, k.p1, kBezEpsilon))) {
    return true;
  }
  return BezPointDeepInTriangle(k.p0, k.p1, k.p2, k.p3) ||
         BezPointDeepInTriangle(k.p3, k.p2, k.p1, k.p0);
}

double BezCurveLoopSplit(const BezCurve& curve) {
  const BezCoefficients c = BezCurveCoefficients(curve);
  const double k4 = 9.0 * (c.a.x * c.a.x + c.a.y * c.a.y);
  const double k3 = 12.0 * (c.a.x * c.b.x + c.a.y * c.b.y);
  const double k2 = 4.0 * (c.b.x * c.b.x + c.b.y * c.b.y) + 6.0 * (c.a.x * c.c.x + c.a.y * c.c.y);
  const double k1 = 4.0 * (c.b.x * c.c.x + c.b.y * c.c.y);
  const double k0 = c.c.x * c.c.x + c.c.y * c.c.y;
  auto speed2 = [&](double t) { return (((k4 * t + k3) * t + k2) * t + k1) * t + k0; };
  double roots[3];
  const int n = BezSolveCubic(4.0 * k4, 3.0 * k3, 2.0 * k2, k1, roots);
  double inside[3];
  int count = 0;
  for (int i = 0; i < n; ++i) {
    if (roots[i] > 0.0 && roots[i] < 1.0) inside[count++] = roots[i];
  }
  if (count == 0) return 0.5;
  double best = inside[0];
  if (count >= 2 && speed2(inside[1]) < speed2(best)) best = inside[1];
  if (count == 3 && speed2(inside[2]) < speed2(best)) best = inside[2];
  return best;
}

namespace {

bool ControlsClose(BezPoint a1, BezPoint a2, BezPoint b1, BezPoint b2) {
  const double sum = std::fabs(a1.x - b1.x) + std::fabs(a1.y - b1.y) + std::fabs(a2.x - b2.x) +
                     std::fabs(a2.y - b2.y);
  return sum < 10.0 * kBezEpsilon;
}

}  // namespace

bool BezCurvesCoincide(const BezCurve& a, const BezCurve& b) {
  if (a.p0 == b.p0 && a.p3 == b.p3) {
    if (ControlsClose(a.p1, a.p2, b.p1, b.p2)) return true;
  } else if (b.p3 == a.p0 && b.p0 == a.p3) {
    if (ControlsClose(a.p1, a.p2, b.p2, b.p1)) return true;
  } else {
    return false;
  }
  if (BezCurveHoldsPoint(b, BezCurvePointAt(a, 0.5)) &&
      BezCurveHoldsPoint(b, BezCurvePointAt(a, 0.25))) {
    return true;
  }
  if (!BezCurveHoldsPoint(a, BezCurvePointAt(b, 0.5))) return false;
  return BezCurveHoldsPoint(a, BezCurvePointAt(b, 0.25));
}

void BezCurvePointBack(const BezCurve& k, double d, BezPoint* out) {
  if (k.p2 == k.p1 && (k.p1 == k.p0 || k.p3 == k.p2)) {
    *out = k.p0;
    return;
  }
  double lo = 0.004;
  double hi = 0.8;
  BezPoint q = k.p0;
  for (int i = 0; i < 7; ++i) {
    const double s = (lo + hi) / 2.0;
    q = BezCurvePointAt(k, 1.0 - s);
    if (BezApproxDistance(q.x, q.y, k.p3.x, k.p3.y) > d) {
      hi = s;
    } else {
      lo = s;
    }
  }
  *out = q;
}

bool BezCurveProbePoints(BezCurve* curve, BezPoint* left, BezPoint* right, double t, double d) {
  d = std::max(d, kBezEpsilon / 2.0);
  BezCurveStraighten(curve);
  BezCurve first;
  BezCurve h;
  BezierSplitDouble(t, *curve, &first, &h);
  const BezPoint s = h.p0;
  BezPoint dir = BezVecSub(h.p1, s);
  if (h.p1 == s) dir = BezVecSub(h.p2 == s ? h.p3 : h.p2, s);
  const double manhattan = std::fabs(dir.x) + std::fabs(dir.y);
  if (manhattan < d) return false;
  const double nx = dir.x * d / manhattan;
  const double ny = dir.y * d / (kBezEpsilon / 2.0 + std::fabs(dir.y));
  *right = {s.x + ny, s.y - nx};
  *left = {s.x - ny, s.y + nx};
  return true;
}

BezCurve BezCurveReversed(const BezCurve& k) {
  return {k.p3, k.p2, k.p1, k.p0};
}

