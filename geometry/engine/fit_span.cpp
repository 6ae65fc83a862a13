/*
 * Covers sampled records with lines and cubics and writes them to the output path. FitContourSpans
 * cuts the contour at corners and extremes, and FitSpanRecursive tries each span whole and splits
 * it where the fit fails. FitSpan picks the method by span length and flags, leaving longer spans
 * to FitCurveSpan, which alternates a least-squares fit with a correction of the parameters. The
 * tangents, handle cap and parameters in the context belong to the span in hand and are
 * overwritten by the next. Curves must be emitted in contour order, since each one starts where
 * the path last ended.
 */
#include "geometry/engine/fit_span.h"

#include <algorithm>
#include <cmath>

#include "geometry/engine/bez_curve.h"
#include "geometry/engine/bez_distance.h"
#include "geometry/engine/bez_numerics.h"
#include "geometry/engine/bez_path.h"

namespace {

BezPoint BezPointOf(const FitPoint& r) {
  return {r.x, r.y};
}

// Number of records of span a … b, both ends counted. A span from a record to itself covers a
// closed loop: every record once, and a again at its end, so that no sample is left out of
// the fit.
int32_t SpanLength(const FitContext* ctx, int32_t a, int32_t b) {
  if (a == b) return ctx->count + 1;
  // With 10 records, 8 to 2 gives -5, corrected to 5: records 8, 9, 0, 1 and 2.
  int32_t n = b - a + 1;
  if (n < 1) n += ctx->count;
  return n;
}

// The mirror image of -v in the line of t: t·t·conj(-v), normalised.
BezPoint MirrorInto(BezPoint t, BezPoint v) {
  // Makes the far end's tangent the symmetric one: for t = (1, 0) and v = (-0.6, 0.8) the result
  // is (0.6, 0.8), so an arc that comes down at one end rises equally at the other.
  BezPoint m = BezVecRotate(BezVecRotateBack(t, BezVecNegate(v)), t);
  BezVecNormalize(m);
  return m;
}

BezPoint Evaluate(const BezCoefficients& c, double t) {
  return {((c.a.x * t + c.b.x) * t + c.c.x) * t + c.d.x,
          ((c.a.y * t + c.b.y) * t + c.c.y) * t + c.d.y};
}

BezPoint FirstDerivative(const BezCoefficients& c, double t) {
  return {(3.0 * c.a.x * t + 2.0 * c.b.x) * t + c.c.x, (3.0 * c.a.y * t + 2.0 * c.b.y) * t + c.c.y};
}

BezPoint SecondDerivative(const BezCoefficients& c, double t) {
  return {6.0 * c.a.x * t + 2.0 * c.b.x, 6.0 * c.a.y * t + 2.0 * c.b.y};
}

}  // namespace

bool FitContourSpans(FitContext* ctx, bool moveto_pending) {
  ctx->moveto_pending = moveto_pending ? 1 : 0;
  if (ctx->count < 1) return false;
  constexpr int32_t kBreak = kFitCorner | kFitExtremum;
  int32_t a = 0;
  int32_t b = ctx->count - 1;
  if (ctx->closed) {
    a = 0;
    // A closed contour starts at a break so that no span runs across one. Without any break the
    // step comes back to 0, and the whole loop is one span from record 0 to itself.
    if (!(ctx->points[0].flags & kBreak)) a = FitStepForward(ctx, 0, 0, kBreak);
    b = a;
  }
  bool result = false;
  // The test has to come last because a closed contour begins with a equal to b. The answer is
  // that of the last span alone.
  do {
    const int32_t c = FitStepForward(ctx, b, a, kBreak);
    result = FitSpanRecursive(ctx, a, c);
    a = c;
  } while (a != b);
  return result;
}

bool FitSpanRecursive(FitContext* ctx, int32_t a, int32_t b) {
  // A closed loop of a single record has nothing to fit and nowhere to split.
  if (ctx->count <= 1) return false;
  int32_t m = b - a;
  if (m < 1) m += ctx->count;
  int32_t split = 0;
  // A loop with a smooth seam and a span above the length limit are split in the middle without
  // trying a fit.
  if ((a == b && (ctx->points[a].flags & kFitSmooth)) || m > kFitLongestSpan) {
    split = FitMidIndex(ctx, a, b);
  } else {
    if (FitSpan(ctx, a, b, &split)) return true;
    // The counter is a uint8_t; stopping at 255 keeps it from wrapping to 0.
    if (ctx->split_count < 255) ++ctx->split_count;
  }
  const int32_t c = FitFindBreakNear(ctx, a, b, split);
  if (c == a || c == b) {
    // No record lies strictly inside to split at: the span is joined straight.
    BezCurve line;
    FitTwoPointCurve(ctx, a, b, &line);
    FitEmitCurve(ctx, line);
    return false;
  }
  // c lies strictly inside, so both halves are shorter and the recursion ends. The left half goes
  // first to keep the output in contour order.
  FitSpanRecursive(ctx, a, c);
  return FitSpanRecursive(ctx, c, b);
}

bool FitSpan(FitContext* ctx, int32_t a, int32_t b, int32_t* split) {
  const int32_t n = SpanLength(ctx, a, b);
  if (n <= 1 || ctx->count <= 1) {
    *split = a;
    return false;
  }
  FitEndTangents(ctx, a, nullptr, &ctx->start_tangent);
  FitEndTangents(ctx, b, &ctx->end_tangent, nullptr);
  BezCurve curve;
  if (n == 2) {
    // Two records leave nothing to measure an error against, so this case always succeeds.
    FitTwoPointCurve(ctx, a, b, &curve);
    FitEmitCurve(ctx, curve);
    return true;
  }
  const bool a_corner = (ctx->points[a].flags & kFitCorner) != 0;
  const bool b_corner = (ctx->points[b].flags & kFitCorner) != 0;
  // Between two corners, three or four records may be a plain line, which is tested before any
  // curve. Three that are not straight get a direct curve, while four go on to the general fit.
  if (n < 5 && a_corner && b_corner) {
    if (FitSpanIsStraight(ctx, a, b)) {
      const BezPoint pa = BezPointOf(ctx->points[a]);
      const BezPoint pb = BezPointOf(ctx->points[b]);
      FitEmitCurve(ctx, {pa, pb, pb, pb});
      return true;
    }
    if (n == 3) {
      FitThreePointCurve(ctx, a, FitNextIndex(ctx, a), b, &curve);
      FitEmitCurve(ctx, curve);
      return true;
    }
  }
  constexpr int32_t kClassified = kFitCorner | kFitSmooth | kFitTangent;
  const int32_t k = FitStepForward(ctx, b, a, kClassified);
  if (k != b) {
    // At a corner the tangent is merely the chord to the next flagged record. Mirroring the
    // tangent found at the first classified record inside the span estimates the direction of the
    // curve itself; the other end is treated likewise.
    if (a_corner) {
      BezPoint v;
      FitEndTangents(ctx, k, &v, nullptr);
      ctx->start_tangent = MirrorInto(ctx->start_tangent, v);
    }
    if (b_corner) {
      const int32_t k2 = FitStepBack(ctx, a, b, kClassified);
      BezPoint w;
      FitEndTangents(ctx, k2, nullptr, &w);
      ctx->end_tangent = MirrorInto(ctx->end_tangent, w);
    }
  }
  if (FitCurveSpan(ctx, a, b, n, &curve, split)) {
    FitEmitCurve(ctx, curve);
    return true;
  }
  return false;
}

bool FitCurveSpan(FitContext* ctx, int32_t a, int32_t b, int32_t n, BezCurve* out, int32_t* split) {
  const double total = FitChordParameters(ctx, a, b);
  ctx->handle_cap = std::min(total, ctx->size_limit);
  const double tol = ctx->tolerance;
  // The largest error at which a stalled fit may go on: for a length of 80 and a tolerance of 1 it
  // starts at 10.
  double limit = std::max(total / 8.0, 2.0 * tol);
  double previous_error = limit;
  for (int i = 0; i < kFitIterations; ++i) {
    // The first round uses the chord-length parameters; later rounds first move them towards the
    // previous curve. On failure `split` still holds the worst record of that curve.
    if (i >= 1 && !FitReparameterize(ctx, a, n, *out)) return false;
    FitGenerateCurve(ctx, a, b, n, out);
    const double err = FitMaxError(ctx, a, b, n, *out, split);
    ctx->last_split_index = *split;
    // A fit within the tolerance at the records must also stay within it between them.
    auto holds_between = [&] {
      int32_t between = 0;
      if (FitMaxErrorBetween(ctx, a, n, *out, &between) <= tol) return true;
      *split = between;
      ctx->last_split_index = between;
      return false;
    };
    // An error this small ends the search. One merely within the tolerance is refined further as
    // long as each round gains more than a tenth.
    if (err <= tol / 10.0) return holds_between();
    if (err >= 0.9 * previous_error || i > 13) {
      if (err <= tol) return holds_between();
      if (err > limit) return false;
      // Each stalled round lowers the limit towards twice the tolerance: with tolerance 1, 10
      // becomes 4.67 and then 2.89. A fit that stops improving therefore soon gives up and is
      // split.
      limit = (4.0 * tol + limit) / 3.0;
      if (err < limit) limit = err;
    }
    previous_error = err;
  }
  return false;
}

// The ends and tangent directions are fixed, so only the two handle lengths are unknown. The loop
// sums the normal equations of the least-squares problem over the inner records.
void FitGenerateCurve(FitContext* ctx, int32_t a, int32_t b, int32_t n, BezCurve* out) {
  const BezPoint p0 = BezPointOf(ctx->points[a]);
  const BezPoint p3 = BezPointOf(ctx->points[b]);
  const BezPoint t1 = ctx->start_tangent;
  const BezPoint t2 = ctx->end_tangent;
  double c11 = 0.0;
  double c12 = 0.0;
  double c22 = 0.0;
  double x1 = 0.0;
  double x2 = 0.0;
  int32_t i = a;
  for (int32_t k = 0; k < n - 2; ++k) {
    i = FitNextIndex(ctx, i);
    const FitPoint& r = ctx->points[i];
    const double t = r.t;
    const double s = 1.0 - t;
    const double b1 = 3.0 * t * s * s;
    const double b2 = 3.0 * t * t * s;
    const BezPoint a1 = BezVecScale(t1, b1);
    const BezPoint a2 = BezVecScale(t2, b2);
    // The base curve p0, p0, p3, p3 at t.
    const double w0 = s * s * s + 3.0 * s * s * t;
    const double w3 = 3.0 * s * t * t + t * t * t;
    const BezPoint base{p0.x * w0 + p3.x * w3, p0.y * w0 + p3.y * w3};
    const BezPoint d = BezVecSub(BezPointOf(r), base);
    c11 += BezVecDot(a1, a1);
    c12 += BezVecDot(a1, a2);
    c22 += BezVecDot(a2, a2);
    x1 += BezVecDot(a1, d);
    x2 += BezVecDot(a2, d);
  }
  const double det = c11 * c22 - c12 * c12;
  double alpha1 = ctx->handle_cap;
  double alpha2 = ctx->handle_cap;
  // A near-zero determinant means the records do not settle the two lengths separately; both then
  // stay at the cap instead of coming from an unstable division.
  if (std::fabs(det) >= 1e-11) {
    alpha1 = (x1 * c22 - x2 * c12) / det;
    alpha2 = (c11 * x2 - c12 * x1) / det;
  }
  for (double* alpha : {&alpha1, &alpha2}) {
    if (std::fabs(*alpha) < kBezEpsilon) *alpha = 0.0;
    if (*alpha > ctx->handle_cap) *alpha = ctx->handle_cap;
  }
  // A negative length would turn a handle against its tangent, so both are replaced by a third of
  // the chord.
  if (alpha1 < 0.0 || alpha2 < 0.0) {
    alpha1 = alpha2 = BezHypot(p0.x - p3.x, p0.y - p3.y) / 3.0;
  }
  out->p0 = p0;
  out->p3 = p3;
  BezOffsetAlong(t1.x, t1.y, alpha1, p0.x, p0.y, &out->p1);
  BezOffsetAlong(t2.x, t2.y, alpha2, p3.x, p3.y, &out->p2);
}

bool FitReparameterize(FitContext* ctx, int32_t a, int32_t n, const BezCurve& curve) {
  const BezCoefficients c = BezCurveCoefficients(curve);
  int32_t i = a;
  for (int32_t k = 0; k < n - 2; ++k) {
    i = FitNextIndex(ctx, i);
    FitPoint& r = ctx->points[i];
    const BezPoint q = Evaluate(c, r.t);
    const BezPoint q1 = FirstDerivative(c, r.t);
    const BezPoint q2 = SecondDerivative(c, r.t);
    const BezPoint diff{q.x - r.x, q.y - r.y};
    const double num = BezVecDot(diff, q1);
    const double den = BezVecDot(q1, q1) + BezVecDot(diff, q2);
    // A Newton step of 1 or more would cross the whole parameter range, so the fit is abandoned.
    // The test also catches a zero denominator.
    if (std::fabs(den) <= std::fabs(num)) return false;
    r.t -= num / den;
    // A slight overshoot is tolerated and clamped, 1.001 to 1, while 1.01 fails. Records already
    // moved stay moved, which does no harm because FitChordParameters sets them anew for each
    // span.
    if (r.t < -0.002 || r.t > 1.002) return false;
    r.t = std::clamp(r.t, 0.0, 1.0);
  }
  return true;
}

double FitMaxError(const FitContext* ctx, int32_t a, int32_t b, int32_t n, const BezCurve& curve,
                   int32_t* index) {
  *index = FitMidIndex(ctx, a, b);
  if (n <= 2) return 0.0;
  const BezCoefficients c = BezCurveCoefficients(curve);
  double worst = 0.0;
  int32_t i = a;
  // The ends are skipped because the curve passes through them. The distance is taken at each
  // record's own parameter, and if none is above zero the index stays at the middle record.
  for (int32_t k = 0; k < n - 2; ++k) {
    i = FitNextIndex(ctx, i);
    const FitPoint& r = ctx->points[i];
    const BezPoint q = Evaluate(c, r.t);
    const double d = BezHypot(q.x - r.x, q.y - r.y);
    if (d > worst) {
      worst = d;
      *index = i;
    }
  }
  return worst;
}

double FitMaxErrorBetween(const FitContext* ctx, int32_t a, int32_t n, const BezCurve& curve,
                          int32_t* index) {
  *index = a;
  double worst = 0.0;
  int32_t i = a;
  for (int32_t k = 0; k + 1 < n; ++k, i = FitNextIndex(ctx, i)) {
    const BezPoint m = FitBetweenPoint(ctx, i);
    // Points between records have no parameter of their own, so the nearest place on the curve is
    // looked up for each.
    const BezPoint q = BezCurvePointAt(curve, BezCurveNearestParameter(curve, m));
    const double d = BezHypot(q.x - m.x, q.y - m.y);
    if (d > worst) {
      worst = d;
      *index = k + 2 < n ? FitNextIndex(ctx, i) : i;
    }
  }
  return worst;
}

void FitTwoPointCurve(FitContext* ctx, int32_t a, int32_t b, BezCurve* out) {
  const FitPoint& ra = ctx->points[a];
  const FitPoint& rb = ctx->points[b];
  const BezPoint pa = BezPointOf(ra);
  const BezPoint pb = BezPointOf(rb);
  out->p0 = pa;
  out->p3 = pb;
  // With neither end smooth, both control points go on the end, one of the forms FitSegmentIsLine
  // accepts.
  if (!(ra.flags & kFitSmooth) && !(rb.flags & kFitSmooth)) {
    out->p1 = pb;
    out->p2 = pb;
    return;
  }
  // A corner has no curve direction of its own, so it takes the mirror image of the other end's
  // tangent. The context's tangents must be set beforehand and may be changed here.
  if (ra.flags & kFitCorner) {
    ctx->start_tangent = MirrorInto(ctx->start_tangent, ctx->end_tangent);
  } else if (rb.flags & kFitCorner) {
    ctx->end_tangent = MirrorInto(ctx->end_tangent, ctx->start_tangent);
  }
  // The handles depend on the chord alone: a chord of 10 gives 3.9 each.
  const double length = 0.39 * BezHypot(pb.x - pa.x, pb.y - pa.y);
  BezOffsetAlong(ctx->start_tangent.x, ctx->start_tangent.y, length, pa.x, pa.y, &out->p1);
  BezOffsetAlong(ctx->end_tangent.x, ctx->end_tangent.y, length, pb.x, pb.y, &out->p2);
}

void FitThreePointCurve(const FitContext* ctx, int32_t a, int32_t m, int32_t b, BezCurve* out) {
  const BezPoint pa = BezPointOf(ctx->points[a]);
  const BezPoint pm = BezPointOf(ctx->points[m]);
  const BezPoint pb = BezPointOf(ctx->points[b]);
  const BezPoint chord = BezVecSub(pb, pa);
  BezPoint u = chord;
  BezVecNormalize(u);
  const BezPoint normal{-chord.y, chord.x};
  const double s = BezVecCross(BezVecSub(pm, pa), u);
  BezPoint k;
  BezOffsetAlong(normal.x, normal.y, s, pm.x, pm.y, &k);
  out->p0 = pa;
  out->p3 = pb;
  // k acts as the single control point of a quadratic; going two thirds of the way to it from each
  // end gives the cubic of the same shape.
  out->p1 = BezVecAdd(pa, BezVecScale(BezVecSub(k, pa), 2.0 / 3.0));
  out->p2 = BezVecAdd(pb, BezVecScale(BezVecSub(k, pb), 2.0 / 3.0));
}

bool FitSpanIsStraight(const FitContext* ctx, int32_t a, int32_t b) {
  const BezPoint pa = BezPointOf(ctx->points[a]);
  BezPoint u = BezVecSub(BezPointOf(ctx->points[b]), pa);
  BezVecNormalize(u);
  for (int32_t i = FitNextIndex(ctx, a), steps = 0; i != b && steps < ctx->count;
       i = FitNextIndex(ctx, i), ++steps) {
    // With a unit chord direction the cross product is the distance from the chord's line; half
    // the tolerance is allowed.
    if (std::fabs(BezVecCross(BezVecSub(BezPointOf(ctx->points[i]), pa), u)) >
        ctx->tolerance / 2.0) {
      return false;
    }
  }
  return true;
}

bool FitCurveIsFlat(const FitContext* ctx, const BezCurve& k) {
  const double c = std::max(ctx->tolerance / 10.0, kBezEpsilon);
  const BezPoint h = BezVecSub(k.p3, k.p0);
  const double bound = BezHypot(h.x, h.y) * c;
  // This is the distance from the chord times the chord's length, compared with a bound scaled
  // alike, which saves a division. With c = 0.1 and a chord of 10 the bound is 1, so a control
  // point may lie 0.1 off.
  auto off = [&](BezPoint p) { return std::fabs(h.x * (p.y - k.p0.y) - h.y * (p.x - k.p0.x)); };
  return off(k.p1) <= bound && off(k.p2) <= bound;
}

void FitEmitCurve(FitContext* ctx, const BezCurve& k) {
  // The move waits for the first emitted curve, so a contour that yields none leaves no stray
  // start point in the path.
  if (ctx->moveto_pending) {
    BezPathMoveTo(ctx->output, k.p0.x, k.p0.y);
    ctx->moveto_pending = 0;
  }
  if (FitCurveIsFlat(ctx, k)) {
    BezPathLineTo(ctx->output, k.p3.x, k.p3.y);
  } else {
    BezPathCurveTo(ctx->output, k.p1.x, k.p1.y, k.p2.x, k.p2.y, k.p3.x, k.p3.y);
  }
}
