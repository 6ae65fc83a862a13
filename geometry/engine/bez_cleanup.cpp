/*
 * Changes how many segments cubic contours have, by sampling and refitting them or by editing the
 * segment list in place. Refitting samples a contour and fits new curves to the samples, and
 * simplifying repeats that at growing tolerances until enough segments are gone. Merging and pair
 * joining ask BezFitSegmentChain for one cubic over a run of neighbours. A segment count includes
 * the start segment, so 2 means one drawn curve. The fitting steps share a FitContext and depend
 * on their order, with the points freed last.
 */
#include "geometry/engine/bez_cleanup.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/engine/bez_contour.h"
#include "geometry/engine/bez_curve.h"
#include "geometry/engine/bez_distance.h"
#include "geometry/engine/bez_numerics.h"
#include "geometry/engine/bez_path.h"
#include "geometry/engine/fit_context.h"
#include "geometry/engine/fit_span.h"

namespace {

// The angle in chord form, as the distance between two unit vectors that many degrees apart: 60
// gives 1.0 and 180 gives 2.0.
double AngleLimit(double degrees) {
  return 2.0 * std::sin(degrees * std::numbers::pi / 180.0 / 2.0);
}

// The contours of a path in list order (the list may change while they are visited).
template <class Visit>
void ForEachContour(BezPath* path, Visit visit) {
  for (BezContour* c = path->first; c != nullptr;) {
    BezContour* next = c->next;
    visit(c);
    c = next;
  }
}

// The distance from p to the nearest point found on the curve: never below the true distance.
double DistanceAbove(const BezCurve& k, BezPoint p) {
  // No point of the curve is closer than the true nearest one, so an inexact parameter can only
  // make a tolerance test stricter.
  const BezPoint q = BezCurvePointAt(k, BezCurveNearestParameter(k, p));
  return BezHypot(q.x - p.x, q.y - p.y);
}

// Whether one cubic may stand for the chain of n segments from s's end: its control points
// stay near the chain's box, and every point sampled along either lies within the tolerance of
// the other. A cubic following an arc has handles reaching out of the arc's box (a third of a
// half circle's length at most), so the box is grown by the tolerance and a third of the
// length of the chain's control polygon.
bool ChainFitHolds(const BezSegment* s, int32_t n, const BezCurve& fitted, double tolerance) {
  constexpr int kSamplesPerSegment = 8;
  std::vector<BezCurve> chain;
  BezBox box{s->end.x, s->end.y, s->end.x, s->end.y};
  double polygon = 0.0;
  BezPoint start = s->end;
  for (const BezSegment* k = s->next; k != nullptr && static_cast<int32_t>(chain.size()) < n - 1;
       start = k->end, k = k->next) {
    const BezCurve curve = BezSegmentCurveFrom(start, k);
    chain.push_back(curve);
    BezBoxAddSegment(&box, k);
    polygon += BezHypot(curve.p1.x - curve.p0.x, curve.p1.y - curve.p0.y) +
               BezHypot(curve.p2.x - curve.p1.x, curve.p2.y - curve.p1.y) +
               BezHypot(curve.p3.x - curve.p2.x, curve.p3.y - curve.p2.y);
  }
  const double reach = tolerance + polygon / 3.0;
  const BezBox grown{box.min_x - reach, box.min_y - reach, box.max_x + reach, box.max_y + reach};
  if (BezBoxDistance(fitted.p1, grown) > 0.0 || BezBoxDistance(fitted.p2, grown) > 0.0) {
    return false;
  }
  for (const BezCurve& k : chain) {
    for (int i = 1; i < kSamplesPerSegment; ++i) {
      const double t = static_cast<double>(i) / kSamplesPerSegment;
      if (DistanceAbove(fitted, BezCurvePointAt(k, t)) > tolerance) return false;
    }
  }
  // The fitted cubic is sampled as densely as the chain: 3 segments give 24 steps, hence 23 inner
  // points.
  const int samples = kSamplesPerSegment * static_cast<int>(chain.size());
  for (int i = 1; i < samples; ++i) {
    const BezPoint p = BezCurvePointAt(fitted, static_cast<double>(i) / samples);
    bool near = false;
    for (const BezCurve& k : chain) {
      // A curve stays within the box of its control points, so a distant box spares the
      // nearest-point search.
      if (BezBoxBeyond(p, BezCurveBox(k), tolerance)) continue;
      if (DistanceAbove(k, p) <= tolerance) {
        near = true;
        break;
      }
    }
    if (!near) return false;
  }
  return true;
}

}  // namespace

bool BezPathInsertExtrema(BezPath* path, bool x, bool y) {
  const uint8_t options = FitOptionsCode(x, y);
  if (options == 0) return false;
  if (!BezPathCheck(path)) return false;
  bool changed = false;
  for (BezContour* c = path->first; c != nullptr; c = c->next) {
    if (c->first == nullptr) continue;
    FitContext ctx;
    ctx.samples_per_curve = 16;
    ctx.options = options;
    FitSetTolerance(&ctx, c->bounds, 0.0);
    if (FitPrepareContour(&ctx, c)) changed = true;
  }
  return changed;
}

// Preparing the contour may split its curves in place, so the source is not left untouched. A
// contour with only a start segment adds nothing to out.
void BezContourRefit(BezPath* out, BezContour* contour, double tolerance, double angle,
                     int samples, uint8_t options, int* split_count) {
  *split_count = 0;
  FitContext ctx;
  ctx.samples_per_curve = static_cast<int16_t>(samples > 0 ? std::min(samples, 32) : 1);
  ctx.options = options;
  FitSetTolerance(&ctx, contour->bounds, tolerance);
  FitPrepareContour(&ctx, contour);
  if (contour->segment_count == 2) {
    BezContourAppendTo(out, contour);
    return;
  }
  if (contour->segment_count < 2) return;
  // The counts come from the preparation above, which must run first. With 16 samples, 2 lines and
  // 3 curves need 6 + 51 + 1 = 58 points.
  FitAllocPoints(&ctx, 3 * ctx.line_count + (ctx.samples_per_curve + 1) * ctx.curve_count + 1);
  if (ctx.points == nullptr) {
    BezContourAppendTo(out, contour);
    return;
  }
  ctx.output = out;
  ctx.angle_limit = AngleLimit(std::clamp(angle, 0.0, 180.0));
  FitSampleContour(&ctx, contour->first, contour->segment_count, false);
  BezCheckAbort();
  FitMarkExtrema(&ctx);
  BezCheckAbort();
  FitDemoteTangents(&ctx);
  BezCheckAbort();
  FitContourSpans(&ctx, true);
  FitFreePoints();
  *split_count = ctx.split_count;
}

BezPath* BezPathRefit(BezPath* path, double tolerance, double angle, int samples, bool x, bool y) {
  if (!BezPathCheck(path)) return nullptr;
  BezPath* out = BezPathNew();
  const uint8_t options = FitOptionsCode(x, y);
  ForEachContour(path, [&](BezContour* c) {
    int splits = 0;
    BezContourRefit(out, c, tolerance, angle, samples, options, &splits);
  });
  return out;
}

// Keeps the result of the last level tried, even if it removed too little. The count is taken
// before the first refit, since preparing the contour may split its curves.
void BezContourSimplify(BezPath* out, BezContour* contour, uint8_t options, bool all_levels) {
  const double diagonal = BezBoxDiagonal(contour->bounds);
  const int levels = all_levels ? 5 : 1;
  const int32_t before = contour->segment_count;
  // A fifth of the drawn segments, rounded down: a count of 21 asks for 4 removed, and fewer than
  // 5 drawn ask for none.
  const int32_t enough = (before - 1) / 5;
  BezPath* temporary = nullptr;
  for (int level = 0; level < levels; ++level) {
    const BezSimplifyLevel& l = kBezSimplifyLevels[level];
    const double tol = std::max(l.fraction * diagonal, 10.0 * kBezEpsilon);
    BezPathFree(temporary);
    temporary = BezPathNew();
    int splits = 0;
    BezContourRefit(temporary, contour, tol, l.angle, l.samples, options, &splits);
    if (temporary->first == nullptr) break;
    const int32_t removed = before - temporary->first->segment_count;
    // The fractions end at 0.2, so the tolerance reaches a quarter of the diagonal only through
    // its floor, for a diagonal of at most 40 kBezEpsilon.
    if (splits == 0 || diagonal / 4.0 <= tol || removed >= enough) break;
  }
  if (temporary->first != nullptr) BezContourAppendTo(out, temporary->first);
  BezPathFree(temporary);
}

BezPath* BezPathSimplify(BezPath* path, bool x, bool y, bool all_levels) {
  if (!BezPathCheck(path)) return nullptr;
  BezPath* out = BezPathNew();
  const uint8_t options = FitOptionsCode(x, y);
  ForEachContour(path, [&](BezContour* c) { BezContourSimplify(out, c, options, all_levels); });
  return out;
}

// Here n counts s too, though s only supplies the start point. out->p0 is written before the fit,
// so out means nothing when the answer is false.
bool BezFitSegmentChain(const BezSegment* s, int32_t n, double tolerance, int samples,
                        BezCurve* out) {
  if (s == nullptr || n < 2) return false;
  out->p0 = s->end;
  if (n == 2) {
    if (s->next == nullptr) return false;
    out->p1 = s->next->c1;
    out->p2 = s->next->c2;
    out->p3 = s->next->end;
    return true;
  }
  FitContext ctx;
  ctx.samples_per_curve = static_cast<int16_t>(samples);
  ctx.options = 0;
  FitAllocPoints(&ctx, samples * n);
  if (ctx.points == nullptr) return false;
  BezBox bounds{s->end.x, s->end.y, s->end.x, s->end.y};
  const BezSegment* k = s->next;
  for (int32_t i = 1; i < n && k != nullptr; ++i, k = k->next) BezBoxAddSegment(&bounds, k);
  FitSetTolerance(&ctx, bounds, tolerance);
  // 90 degrees in the chord form of AngleLimit: 2 sin(45 degrees).
  ctx.angle_limit = std::numbers::sqrt2;
  ctx.curve_count = n;
  ctx.line_count = 0;
  FitSampleContour(&ctx, s, n, true);
  BezCheckAbort();
  FitDemoteTangents(&ctx);
  ctx.start_tangent = ctx.chain_start_direction;
  BezVecNormalize(ctx.start_tangent);
  ctx.end_tangent = ctx.chain_end_direction;
  BezVecNormalize(ctx.end_tangent);
  BezCheckAbort();
  int32_t split = 0;
  // One cubic has to cover the samples from first to last; the split index is ignored, because a
  // chain that needs splitting is refused.
  const bool fitted = FitCurveSpan(&ctx, 0, ctx.count - 1, ctx.count, out, &split);
  FitFreePoints();
  return fitted;
}

void BezContourMergeSmooth(BezContour* contour, double tolerance, bool keep_extrema) {
  const BezBox& b = contour->bounds;
  // Capped at 1/200 of the longer side, so that small contours keep their detail: a side of 1000
  // turns a tolerance of 8 into 5.
  double tol = std::min(tolerance, std::max(b.max_x - b.min_x, b.max_y - b.min_y) / 200.0);
  tol = std::max(tol, kBezEpsilon);
  for (BezSegment* s = contour->first; s != nullptr; s = s->next) {
    BezPoint p = s->end;
    int32_t merged = 0;
    int32_t k = 0;
    BezCurve curve{};
    for (BezSegment* cur = s->next; cur != nullptr && cur->next != nullptr; cur = cur->next) {
      const BezSegment* next = cur->next;
      const BezPoint j = cur->end;
      // A control point on the joint gives no direction, so the next distinct point back is used.
      // For a stored line that is its start, p.
      const BezPoint c = cur->c2 != j ? cur->c2 : (cur->c1 != j ? cur->c1 : p);
      const BezPoint e = next->c1 != j ? next->c1 : (next->c2 != j ? next->c2 : next->end);
      const BezPoint in = BezVecSub(j, c);
      if (BezCrossSignTolerant(in.x, in.y, e.x - j.x, e.y - j.y) != 0) break;
      // A tangent within 1 in 200 of an axis marks an extremum to keep: (0.4, 100) ends the run
      // because 0.4 < 0.5.
      if (keep_extrema &&
          (std::fabs(in.x) < std::fabs(in.y) / 200.0 || std::fabs(in.y) < std::fabs(in.x) / 200.0)) {
        break;
      }
      ++k;
      BezCurve fitted;
      // k joints connect k + 1 drawn segments, and s makes it k + 2. The run grows until the first
      // refusal, which leaves the last accepted curve in force.
      if (!BezFitSegmentChain(s, k + 2, tol, 2, &fitted)) break;
      // The fit is measured at two samples a segment: the whole chain is checked as well.
      if (!ChainFitHolds(s, k + 2, fitted, tol)) break;
      merged = k;
      curve = fitted;
      p = j;
    }
    if (merged > 0) {
      BezSegment* first_of_run = s->next;
      BezSegment* last_of_run = first_of_run;
      // The run's last segment survives and takes the new controls, so its end, its link and
      // contour->last stay valid. With merged = 2, two segments go and the third spans all three.
      for (int32_t i = 0; i < merged; ++i) last_of_run = last_of_run->next;
      for (BezSegment* d = first_of_run; d != last_of_run;) {
        BezSegment* following = d->next;
        delete d;
        d = following;
      }
      s->next = last_of_run;
      last_of_run->c1 = curve.p1;
      last_of_run->c2 = curve.p2;
      contour->segment_count -= merged;
      // The box can only grow here; BezPathForAllNodes recomputes the bounds once the merging is
      // done.
      BezBoxAddSegment(&contour->bounds, last_of_run);
    }
    BezCheckAbort();
  }
}

void BezPathForAllNodes(BezPath* path, double tolerance, bool keep_extrema) {
  if (!BezPathCheck(path)) return;
  for (BezContour* c = path->first; c != nullptr; c = c->next) {
    if (c->first != nullptr) BezContourMergeSmooth(c, tolerance, keep_extrema);
  }
  BezPathComputeBounds(path);
}

void BezPathJoinPairs(BezPath* path) {
  if (!BezPathCheck(path)) return;
  for (BezContour* c = path->first; c != nullptr; c = c->next) {
    if (c->segment_count != 3) continue;
    BezSegment* s = c->first;
    BezSegment* a = s->next;
    BezSegment* b = a->next;
    const double diagonal = BezBoxDiagonal(c->bounds);
    BezCurve curve{};
    bool fitted = false;
    // At most eight tries, from 1/256 to 1/2 of the diagonal, taking the tightest that succeeds. A
    // zero diagonal gets none.
    for (double tol = diagonal / 256.0; tol < diagonal && !fitted; tol *= 2.0) {
      fitted = BezFitSegmentChain(s, 3, tol, 4, &curve);
    }
    // Without a fit the curve still leaves along a's first handle and arrives along b's last.
    if (!fitted) {
      curve.p1 = a->c1;
      curve.p2 = b->c2;
    }
    a->c1 = curve.p1;
    a->c2 = curve.p2;
    a->end = b->end;
    a->next = nullptr;
    c->last = a;
    c->segment_count = 2;
    BezBoxAddSegment(&c->bounds, a);
    delete b;
  }
  BezPathComputeBounds(path);
}
