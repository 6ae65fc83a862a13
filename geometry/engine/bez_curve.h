// Operations on a single cubic: the two splitting rules, the point-on-curve search, the
// canonical form of a new segment, loop detection and its split parameter, coincidence of two
// cubics, the point a distance before the end, and probe points either side of a curve.
#pragma once

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "geometry/engine/bez_numerics.h"
#include "geometry/engine/bez_types.h"

// A cubic with the parameter interval it covers on a whole curve. Searches narrow it in place.
struct BezCurveSpan {
  BezCurve curve;
  double t0;
  double t1;
};

inline BezCurveSpan BezSpanOf(const BezCurve& curve) {
  return {curve, 0.0, 1.0};
}

// A curve is straight for the splitting rules when p1 = p0 and p2 = p3 exactly.
inline bool BezCurveIsStraight(const BezCurve& k) {
  return k.p1 == k.p0 && k.p2 == k.p3;
}

namespace bez_detail {

inline BezPoint Mid(BezPoint p, BezPoint q) {
  return {(p.x + q.x) / 2.0, (p.y + q.y) / 2.0};
}

inline BezPoint LerpOrMid(BezPoint p, BezPoint q, double t) {
  return t == 0.5 ? Mid(p, q) : BezLerp(p, q, t);
}

inline void DeCasteljau(double t, bool exact_half, const BezCurve& k, BezCurve* left,
                        BezCurve* right) {
  auto lerp = [&](BezPoint p, BezPoint q) { return exact_half ? Mid(p, q) : BezLerp(p, q, t); };
  const BezPoint a = lerp(k.p0, k.p1);
  const BezPoint b = lerp(k.p1, k.p2);
  const BezPoint c = lerp(k.p2, k.p3);
  const BezPoint d = lerp(a, b);
  const BezPoint e = lerp(b, c);
  const BezPoint m = lerp(d, e);
  *left = {k.p0, a, d, m};
  *right = {m, e, c, k.p3};
}

}  // namespace bez_detail

// Splits at t; straight curves split linearly. At t = 0.5 every midpoint is (p + q) / 2.
// left.p3 and right.p0 are bit-identical. Outputs may not alias the input.
void BezierSplitDouble(double t, const BezCurve& curve, BezCurve* left, BezCurve* right);
// Splits at the curve parameter t, also for straight curves (their halves are made straight).
void BezierSplitParametric(double t, const BezCurve& curve, BezCurve* left, BezCurve* right);

// The halves of a span: its curve split in the middle by BezierSplitDouble, each half with its
// half of the span's range. The halves may not alias the span.
inline void BezSpanHalves(const BezCurveSpan& span, BezCurveSpan* first, BezCurveSpan* second) {
  const double mid = (span.t0 + span.t1) / 2.0;
  first->t0 = span.t0;
  first->t1 = mid;
  second->t0 = mid;
  second->t1 = span.t1;
  BezierSplitDouble(0.5, span.curve, &first->curve, &second->curve);
}

// The point of the curve at t, taken as the end of the first half of BezierSplitDouble.
BezPoint BezCurvePointAt(const BezCurve& curve, double t);

// Whether (x, y) lies on the span's curve (points within 3 tolerances of the ends never do).
// On success the span is narrowed to a tiny piece around the point. Callers pass depth 0.
bool BezPointOnCurve(BezCurveSpan* span, double x, double y, int16_t depth);
// BezPointOnCurve's answer for the curve's whole span; on success `piece` is the tiny piece
// around the point (the span is copied only when the curve's box reaches the point).
bool BezCurveFindPoint(const BezCurve& curve, BezPoint p, BezCurveSpan* piece);
// The same answer without the piece.
bool BezCurveHoldsPoint(const BezCurve& curve, BezPoint p);

// When p1 = p2 and that point equals p0 or p3: p1 := p0, p2 := p3 (the working line form).
inline void BezCurveStraighten(BezCurve* k) {
  if (k->p1 == k->p2 && (k->p1 == k->p0 || k->p1 == k->p3)) {
    k->p1 = k->p0;
    k->p2 = k->p3;
  }
}
// Canonical form of a segment about to be appended (stored lines have both controls at p3).
void BezCurveNormalize(BezCurve* curve);

bool BezPointDeepInTriangle(BezPoint a, BezPoint b, BezPoint c, BezPoint p);
bool BezCurveHasLoop(const BezCurve& curve);
// Parameter in (0, 1) at which a looped cubic is split: where its speed is least.
double BezCurveLoopSplit(const BezCurve& curve);

// Whether A and B describe the same curve, in either direction.
bool BezCurvesCoincide(const BezCurve& a, const BezCurve& b);
// The point of the curve about d before its end.
void BezCurvePointBack(const BezCurve& curve, double d, BezPoint* out);
// Points about d to the left and right of the curve at t (y up). Straightens the curve in
// place. False when the curve is too short around t.
bool BezCurveProbePoints(BezCurve* curve, BezPoint* left, BezPoint* right, double t, double d);

// The reversed curve: p3, p2, p1, p0.
BezCurve BezCurveReversed(const BezCurve& curve);
// The least and greatest of four values: each the first of them that no later one beats, as
// std::min and std::max of a list choose; written out so that they are computed in line.
inline double BezLeastOf(double a, double b, double c, double d) {
  auto low = [](double u, double v) { return v < u ? v : u; };
  return low(low(low(a, b), c), d);
}
inline double BezGreatestOf(double a, double b, double c, double d) {
  auto high = [](double u, double v) { return u < v ? v : u; };
  return high(high(high(a, b), c), d);
}
#if defined(__SSE2__)
// The least and the greatest corner of the box of the four points, each (x, y) in a vector of
// two doubles: both axes are taken at once, and the least and greatest of a pair choose as the
// two above do, the later value when it is beyond the earlier and the earlier otherwise.
inline void BezCurveBoxCorners(const BezCurve& k, __m128d* least, __m128d* greatest) {
  const __m128d p0 = _mm_loadu_pd(&k.p0.x), p1 = _mm_loadu_pd(&k.p1.x);
  const __m128d p2 = _mm_loadu_pd(&k.p2.x), p3 = _mm_loadu_pd(&k.p3.x);
  *least = _mm_min_pd(p3, _mm_min_pd(p2, _mm_min_pd(p1, p0)));
  *greatest = _mm_max_pd(p3, _mm_max_pd(p2, _mm_max_pd(p1, p0)));
}
#endif
// The box of the four points.
inline BezBox BezCurveBox(const BezCurve& k) {
#if defined(__SSE2__)
  __m128d least, greatest;
  BezCurveBoxCorners(k, &least, &greatest);
  BezBox box;
  _mm_storeu_pd(&box.min_x, least);
  _mm_storeu_pd(&box.max_x, greatest);
  return box;
#else
  return {BezLeastOf(k.p0.x, k.p1.x, k.p2.x, k.p3.x), BezLeastOf(k.p0.y, k.p1.y, k.p2.y, k.p3.y),
          BezGreatestOf(k.p0.x, k.p1.x, k.p2.x, k.p3.x),
          BezGreatestOf(k.p0.y, k.p1.y, k.p2.y, k.p3.y)};
#endif
}
