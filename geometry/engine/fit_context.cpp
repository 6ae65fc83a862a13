/*
 * Turns a contour into classified sample records and answers the questions a fitter asks about
 * them. FitSetTolerance comes first, since snapping, classification and extremum search all read
 * the tolerance. FitPrepareContour then cleans and splits the segments and derives the density,
 * FitSampleContour uses that density to fill the buffer and flag the junctions, and
 * FitDemoteTangents and FitMarkExtrema refine flags that must already be there. The index, tangent
 * and chord helpers walk the finished records, wrapping on closed contours and stopping at the
 * ends of open ones. The context and BezEngine().samples point at the same block, which allocation
 * and growth keep in step.
 */
#include "geometry/engine/fit_context.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "geometry/engine/bez_contour.h"
#include "geometry/engine/bez_curve.h"
#include "geometry/engine/bez_numerics.h"
#include "geometry/engine/bez_path.h"
#include "geometry/engine/engine_state.h"

namespace {

bool WithinEpsilon(BezPoint p, BezPoint q) {
  return std::fabs(p.x - q.x) < kBezEpsilon && std::fabs(p.y - q.y) < kBezEpsilon;
}

BezPoint PointOf(const FitPoint& r) {
  return {r.x, r.y};
}

bool HasFlags(const FitContext* ctx, int32_t i, int32_t mask) {
  return (ctx->points[i].flags & mask) != 0;
}

// Alternating search from c: backwards while `back_ok`, forwards while `forward_ok`, backwards
// first; answers the first record carrying a bit of mask, or -1.
template <class BackOk, class ForwardOk>
int32_t AlternatingSearch(const FitContext* ctx, int32_t c, int32_t mask, BackOk back_ok,
                          ForwardOk forward_ok) {
  int32_t back = c;
  int32_t forward = c;
  bool back_open = true;
  bool forward_open = true;
  // Each round takes one step on each side still open, so the nearer hit wins and a tie goes to
  // the backward side; c itself is not tested. The bound on the steps matters on closed contours,
  // where the indices wrap and a predicate that never refuses would let the search circle for
  // ever.
  for (int32_t steps = 0; steps < ctx->count && (back_open || forward_open); ++steps) {
    if (back_open) {
      const int32_t i = FitPrevIndex(ctx, back);
      // An index function that answers its own argument has reached the end of an open chain, so
      // this side is closed for good.
      if (i == back || !back_ok(i)) {
        back_open = false;
      } else {
        back = i;
        if (HasFlags(ctx, i, mask)) return i;
      }
    }
    if (forward_open) {
      const int32_t i = FitNextIndex(ctx, forward);
      if (i == forward || !forward_ok(i)) {
        forward_open = false;
      } else {
        forward = i;
        if (HasFlags(ctx, i, mask)) return i;
      }
    }
  }
  return -1;
}

// Adds the interior samples alone: for k_count 4 those at 0.25, 0.5 and 0.75. The start is already
// the last record and the caller appends the end.
void AddCurvePoints(FitContext* ctx, const BezCurve& k, int k_count) {
  for (int i = 1; i < k_count; ++i) {
    const BezPoint p = BezCurvePointAt(k, static_cast<double>(i) / k_count);
    FitAddPoint(ctx, p.x, p.y, kFitSmooth);
  }
}

// Notes the points of curve k halfway between the records sampled along it, from record
// `from` (at the curve's start) to the last record (at its end).
void NoteBetweenPoints(FitContext* ctx, const BezCurve& k, int32_t from) {
  // Needs the curve's end record in place already. The records sit at even parameter steps, so
  // with four spans the halfway points lie at 0.125, 0.375, 0.625 and 0.875.
  const int32_t spans = ctx->count - 1 - from;
  if (spans < 1) return;
  const BezPoint unknown{std::nan(""), std::nan("")};
  // Growing fills the gap left by lines sampled since the last curve with NaN, which sends
  // FitBetweenPoint to the chord's midpoint for them.
  if (static_cast<int32_t>(ctx->between.size()) < ctx->count)
    ctx->between.resize(ctx->count, unknown);
  for (int32_t i = 0; i < spans; ++i) {
    ctx->between[from + i] = BezCurvePointAt(k, (i + 0.5) / spans);
  }
}

// Marks a run of extreme records i … j.
void FitMarkExtremum(FitContext* ctx, int32_t i, int32_t j, double flat, int32_t bits) {
  if (i == j) {
    ctx->points[i].flags |= bits;
    return;
  }
  const FitPoint& a = ctx->points[i];
  const FitPoint& b = ctx->points[j];
  // A run whose ends lie closer than `flat` gets one mark near its middle, on a key record if one
  // is found. A longer run is marked at both ends, so that the flat stretch has a span boundary on
  // either side. A run may wrap past record 0, which FitMidIndex allows for.
  if (BezApproxDistance(a.x, a.y, b.x, b.y) < flat) {
    ctx->points[FitFindKeyNear(ctx, i, j, FitMidIndex(ctx, i, j))].flags |= bits;
  } else {
    ctx->points[i].flags |= bits;
    ctx->points[j].flags |= bits;
  }
}

// Finds minima (sense > 0) or maxima (sense < 0) of one coordinate of the samples, with a
// hysteresis against noise and runs for flat extremes.
void FitFindExtrema(FitContext* ctx, bool y_axis, int sense, double flat, int32_t bits) {
  const double tol = ctx->tolerance;
  // A drop inside a run has to exceed this before it counts as a new descent; smaller ones are
  // taken as noise and merely lengthen the run.
  const double h = std::max(tol / 16.0, kBezEpsilon);
  auto value = [&](int32_t i) { return y_axis ? ctx->points[i].y : ctx->points[i].x; };
  double base = value(0);
  bool in_run = false;
  int32_t run_first = 0;
  int32_t run_last = 0;
  int32_t last = 0;
  double last_delta = 0.0;
  // One step; answers false when the second pass over a closed loop must stop.
  auto step = [&](int32_t i, bool second_pass, bool first_visit) {
    const double v = value(i);
    // Turned by `sense` so that negative means still heading for the extreme and positive means
    // leaving it. One set of rules then serves minima and maxima.
    double delta = sense > 0 ? v - base : base - v;
    if (std::fabs(delta) < kBezEpsilon / 2.0) delta = 0.0;
    bool go_on = true;
    if (in_run) {
      // The values went clearly beyond the supposed extreme, so the run was only a ledge. It is
      // dropped unmarked and the descent goes on from here.
      if (delta < -h) {
        in_run = false;
        base = v;
        if (second_pass && i != 0) go_on = false;
      } else if (delta > 0.0 && delta > tol) {
        // The run counts as an extreme once the values have left it by more than the tolerance.
        // With tolerance 0.5 and the values 5, 3, 3, 4 a minimum, the step to the second 3 opens a
        // run over both and the step to 4 marks it.
        FitMarkExtremum(ctx, run_first, run_last, flat, bits);
        base = v;
        in_run = false;
        if (second_pass) go_on = false;
      } else if (delta <= 0.0) {
        run_last = i;
      }
    } else {
      // In the second pass only a run left open is worth following; past the first visited record,
      // having none ends the search.
      if (second_pass && !first_visit) return false;
      if (last_delta < 0.0 && delta >= 0.0) {
        // The turn lies at the previous record. A rise above the tolerance proves it at once; a
        // smaller one opens a run, and `base` keeps the extreme's value until the run is decided.
        if (delta > tol) {
          FitMarkExtremum(ctx, last, last, flat, bits);
          base = v;
          if (second_pass) go_on = false;
        } else {
          in_run = true;
          run_first = last;
          run_last = delta == 0.0 ? i : last;
        }
      } else {
        base = v;
      }
    }
    last = i;
    last_delta = delta;
    return go_on;
  };
  for (int32_t i = 1; i < ctx->count; ++i) {
    // Records without flags, such as the inner points of lines, take no part, so an extreme can
    // only fall on a flagged record.
    if (ctx->points[i].flags == 0) continue;
    step(i, false, false);
  }
  if (!ctx->closed) return;
  bool first_visit = true;
  // The second pass carries the state of the first one over the seam of a closed loop, so that a
  // run begun near the last record can be decided by the records at the start.
  for (int32_t i = 0; i < ctx->count; ++i) {
    if (ctx->points[i].flags == 0) continue;
    if (!step(i, true, first_visit)) return;
    first_visit = false;
  }
}

}  // namespace

// Two stored forms count as a line: both control points on the end, or each control point on its
// own end of the segment.
bool FitSegmentIsLine(BezPoint start, const BezSegment* s) {
  return s->c2 == s->end && (s->c1 == s->c2 || s->c1 == start);
}

void FitAllocPoints(FitContext* ctx, int32_t n) {
  // The old block goes first, and the context is emptied before the size is checked, so a refused
  // allocation leaves an empty but consistent context. FitAddPoint can still grow that from
  // nothing, since realloc of a null pointer allocates.
  FitFreePoints();
  ctx->points = nullptr;
  ctx->capacity = 0;
  ctx->count = 0;
  if (n <= 0 || n > kFitMaxRecords) return;
  FitPoint* block = static_cast<FitPoint*>(std::malloc(sizeof(FitPoint) * static_cast<size_t>(n)));
  if (block == nullptr) return;
  BezEngine().samples = block;
  ctx->points = block;
  ctx->capacity = n;
}

int32_t FitAddPoint(FitContext* ctx, double x, double y, int32_t flags) {
  if (ctx->count >= ctx->capacity) {
    // Grows by a tenth but by at least 10 records: 50 becomes 60, 200 becomes 220.
    const int32_t grown = ctx->capacity + std::max(ctx->capacity / 10, 10);
    if (grown > kFitMaxRecords) {
      BezRaise(kBezErrTooComplex);
      return -1;
    }
    // A growth the memory refuses is a failure: no record is ever overwritten.
    void* block = std::realloc(ctx->points, sizeof(FitPoint) * static_cast<size_t>(grown));
    if (block == nullptr) {
      BezRaise(kBezErrNoMemory);
      return -1;
    }
    // realloc may move the block, so the engine's pointer is updated along with the context's, and
    // references to records taken before an append must not be used after it. When realloc fails,
    // the old block stays valid and still belongs to the engine.
    ctx->points = static_cast<FitPoint*>(block);
    BezEngine().samples = ctx->points;
    ctx->capacity = grown;
  }
  const int32_t i = ctx->count++;
  ctx->points[i] = {x, y, 0.0, flags};
  return i;
}

// Clears the engine's pointer but not the one in a context, so a context's records must not be
// touched afterwards until FitAllocPoints has run again.
void FitFreePoints() {
  std::free(BezEngine().samples);
  BezEngine().samples = nullptr;
}

void FitSetTolerance(FitContext* ctx, const BezBox& bounds, double tolerance) {
  const double diagonal = BezBoxDiagonal(bounds);
  // Caps the tolerance at a quarter of the diagonal, so that it stays small against the shape:
  // with a diagonal of 50, a requested 20 becomes 12.5 and the size limit is 100.
  ctx->tolerance = std::clamp(tolerance, 0.0, diagonal / 4.0);
  ctx->size_limit = 2.0 * diagonal;
  ctx->width_tenth = 0.1 * (bounds.max_x - bounds.min_x);
  ctx->height_tenth = 0.1 * (bounds.max_y - bounds.min_y);
}

uint8_t FitOptionsCode(bool x, bool y) {
  // Splitting and marking are switched together for each axis: x alone gives 5, y alone 10, both
  // 15.
  return static_cast<uint8_t>((x ? kFitSplitX | kFitMarkX : 0) | (y ? kFitSplitY | kFitMarkY : 0));
}

// On an open chain record 0 answers itself, which the searches take as the sign that they have
// reached the end.
int32_t FitPrevIndex(const FitContext* ctx, int32_t i) {
  if (i > 0) return i - 1;
  return ctx->closed ? ctx->count - 1 : 0;
}

int32_t FitNextIndex(const FitContext* ctx, int32_t i) {
  if (i < ctx->count - 1) return i + 1;
  return ctx->closed ? 0 : ctx->count - 1;
}

int32_t FitMidIndex(const FitContext* ctx, int32_t a, int32_t b) {
  // Rounds up, so 2 and 5 give 4. Otherwise the span wraps: with 10 records, 8 to 2 gives 10,
  // reduced to 0. Equal ends mean the whole loop and give the record opposite, 5 for a and b at 0.
  if (a < b) return (a + b + 1) / 2;
  int32_t m = (a + b + ctx->count + 1) / 2;
  if (m >= ctx->count) m -= ctx->count;
  return m;
}

int32_t FitFindKeyNear(const FitContext* ctx, int32_t a, int32_t b, int32_t c) {
  if (HasFlags(ctx, c, kFitKey)) return c;
  const int32_t before_a = FitPrevIndex(ctx, a);
  const int32_t after_b = FitNextIndex(ctx, b);
  const int32_t found = AlternatingSearch(
      ctx, c, kFitKey, [&](int32_t i) { return i != before_a; },
      [&](int32_t i) { return i != after_b; });
  // Falling back to c gives FitMarkExtremum a record to mark even when no key record is found.
  return found >= 0 ? found : c;
}

int32_t FitFindBreakNear(const FitContext* ctx, int32_t a, int32_t b, int32_t c) {
  // Contours with curves split at classified junctions, smooth ones included. Contours of lines
  // alone leave smooth junctions out and accept corners, tangents and extremes.
  const int32_t mask = ctx->curve_count > 0 ? kFitKey : (kFitCorner | kFitTangent | kFitExtremum);
  if (c != a && c != b && HasFlags(ctx, c, mask)) return c;
  const int32_t found = AlternatingSearch(
      ctx, c, mask, [&](int32_t i) { return i != a; }, [&](int32_t i) { return i != b; });
  // The search refuses a and b, but the fallback c may be one of them or carry no flag, so the
  // caller has to check for the ends itself.
  return found >= 0 ? found : c;
}

// The start is not tested, while `stop` ends the walk whatever its flags. With start equal to
// stop, the walk therefore goes once round a closed loop.
int32_t FitStepBack(const FitContext* ctx, int32_t stop, int32_t start, int32_t mask) {
  int32_t i = start;
  for (int32_t steps = 0; steps < ctx->count; ++steps) {
    i = FitPrevIndex(ctx, i);
    if (i == stop || HasFlags(ctx, i, mask)) return i;
  }
  return stop;
}

int32_t FitStepForward(const FitContext* ctx, int32_t stop, int32_t start, int32_t mask) {
  int32_t i = start;
  for (int32_t steps = 0; steps < ctx->count; ++steps) {
    i = FitNextIndex(ctx, i);
    if (i == stop || HasFlags(ctx, i, mask)) return i;
  }
  return stop;
}

double FitChordParameters(FitContext* ctx, int32_t a, int32_t b) {
  FitPoint* p = ctx->points;
  p[a].t = 0.0;
  int32_t n = 1;
  int32_t previous = a;
  for (int32_t i = FitNextIndex(ctx, a), steps = 0; steps < ctx->count; i = FitNextIndex(ctx, i)) {
    ++steps;
    // First pass: t holds the running length from a. For a closed loop b is a, so the zero at a is
    // read by the first step and overwritten by the full length at the last one.
    p[i].t = p[previous].t + BezHypot(p[i].x - p[previous].x, p[i].y - p[previous].y);
    ++n;
    previous = i;
    if (i == b) break;
  }
  const double total = p[b].t;
  int32_t k = 1;
  for (int32_t i = FitNextIndex(ctx, a), steps = 0; steps < ctx->count; i = FitNextIndex(ctx, i)) {
    ++steps;
    // Records all on one point have no length to share out: they are spaced by index.
    p[i].t = total > 0.0 ? p[i].t / total : static_cast<double>(k) / (n - 1);
    ++k;
    if (i == b) break;
  }
  return total;
}

namespace {

// The nearest record from i in the direction `step` (FitNextIndex or FitPrevIndex) that carries
// any flag; records with flags 0 are passed over.
int32_t FlaggedNeighbour(const FitContext* ctx, int32_t i,
                         int32_t (*step)(const FitContext*, int32_t)) {
  // Passing over the unflagged points inside a line makes the vector span the whole line instead
  // of a third of it. That length counts, because FitEndTangents weighs its vectors unnormalised.
  int32_t j = step(ctx, i);
  for (int32_t steps = 0; steps < ctx->count && ctx->points[j].flags == 0 && j != i; ++steps) {
    const int32_t further = step(ctx, j);
    if (further == j) break;
    j = further;
  }
  return j;
}

// A smooth record with a horizontal (vertical) tangent keeps only the vector's x (y).
BezPoint AlongAxisTangent(const FitContext* ctx, int32_t i, BezPoint v) {
  const int32_t f = ctx->points[i].flags;
  if ((f & kFitSmooth) && (f & kFitHorizontal)) {
    v.y = 0.0;
  } else if ((f & kFitSmooth) && (f & kFitVertical)) {
    v.x = 0.0;
  }
  return v;
}

}  // namespace

BezPoint FitForwardVector(const FitContext* ctx, int32_t i) {
  if (ctx->count < 2) return {0, 0};
  // The last record of an open chain has nothing ahead and borrows the backward vector.
  // FitBackwardVector does the reverse at record 0; with two records or more no index is both, so
  // the two cannot call each other endlessly.
  if (i == ctx->count - 1 && !ctx->closed) return FitBackwardVector(ctx, i);
  const int32_t j = FlaggedNeighbour(ctx, i, &FitNextIndex);
  return AlongAxisTangent(ctx, i, BezVecSub(PointOf(ctx->points[j]), PointOf(ctx->points[i])));
}

BezPoint FitBackwardVector(const FitContext* ctx, int32_t i) {
  if (ctx->count < 2) return {0, 0};
  if (i == 0 && !ctx->closed) return FitForwardVector(ctx, i);
  const int32_t j = FlaggedNeighbour(ctx, i, &FitPrevIndex);
  return AlongAxisTangent(ctx, i, BezVecSub(PointOf(ctx->points[i]), PointOf(ctx->points[j])));
}

void FitEndTangents(const FitContext* ctx, int32_t i, BezPoint* arriving, BezPoint* leaving) {
  const int32_t f = ctx->points[i].flags;
  const BezPoint forward = FitForwardVector(ctx, i);
  const BezPoint backward = FitBackwardVector(ctx, i);
  if (leaving != nullptr) {
    BezPoint v = forward;
    // A smooth record adds both vectors before normalising, so the longer side pulls harder; a
    // tangent record takes just one of the two through BezVecLonger. A corner keeps the vector of
    // its own side, which lets the spans on either side meet at an angle.
    if (f & kFitSmooth) {
      v = BezVecAdd(v, backward);
    } else if (f & kFitTangent) {
      v = BezVecLonger(v, backward);
    }
    BezVecNormalize(v);
    *leaving = v;
  }
  if (arriving != nullptr) {
    BezPoint v = backward;
    if (f & kFitSmooth) {
      v = BezVecAdd(v, forward);
    } else if (f & kFitTangent) {
      v = BezVecLonger(v, forward);
    }
    // Negated so that the arriving tangent points back into the span it ends, the direction in
    // which the last handle is laid.
    v = BezVecNegate(v);
    BezVecNormalize(v);
    *arriving = v;
  }
}

void FitClassifyPoint(FitContext* ctx, int32_t record, BezPoint a, BezPoint b, int previous_kind,
                      int next_kind) {
  // Here a and b are points, the neighbours before and after the record, not directions. The flags
  // are overwritten, so extremum marks set earlier would be lost.
  FitPoint& r = ctx->points[record];
  r.flags = kFitCorner;
  const BezPoint p = PointOf(r);
  const double len1 = BezHypot(a.x - p.x, a.y - p.y);
  const double len2 = BezHypot(p.x - b.x, p.y - b.y);
  // A neighbour on the record itself gives no direction, so the record stays a plain corner
  // without the key flag. That happens at record 0 until a closed contour classifies it again.
  if (len1 < kBezEpsilon || len2 < kBezEpsilon) return;
  const BezPoint u1 = BezVecScale(BezVecSub(a, p), 1.0 / len1);
  const BezPoint u2 = BezVecScale(BezVecSub(p, b), 1.0 / len2);
  const BezPoint diff = BezVecSub(u1, u2);
  // Going straight on makes the unit vectors equal; a turn by an angle sets them 2·sin(angle / 2)
  // apart, the form in which the limit is stored.
  const bool bends_little = BezHypot(diff.x, diff.y) < ctx->angle_limit;
  const bool both_short = len1 < ctx->tolerance && len2 < ctx->tolerance;
  const bool from_line = previous_kind == kFitKindLine;  // kind 0 counts as a curve
  const bool to_line = next_kind == kFitKindLine;
  int32_t kind = kFitCorner;
  if (bends_little) {
    kind = kFitSmooth;
    // A line more than four times as long as the other side makes the junction a tangent. A line
    // of 50 meeting a handle of 10 qualifies, since 40 < 50; with a handle of 20 it stays smooth.
    const bool second_longer = len2 > 4.0 * len1;
    const bool first_longer = 4.0 * len2 < len1;
    if (from_line && to_line && (first_longer || second_longer)) kind = kFitTangent;
    if (!from_line && to_line && second_longer) kind = kFitTangent;
    if (from_line && !to_line && first_longer) kind = kFitTangent;
  } else if ((from_line || to_line) && both_short) {
    kind = kFitSmooth;
  }
  r.flags = kind;
  if (kind == kFitSmooth) {
    const BezPoint w = BezVecAdd(u1, u2);
    // The summed direction counts as vertical or horizontal when one component is over 200 times
    // the other, about 0.3 degrees off the axis.
    if (std::fabs(w.x) * 200.0 < std::fabs(w.y)) {
      r.flags |= kFitVertical;
    } else if (std::fabs(w.x) > 200.0 * std::fabs(w.y)) {
      r.flags |= kFitHorizontal;
    }
  }
  r.flags |= kFitKey;
}

void FitDemoteTangents(FitContext* ctx) {
  for (int32_t i = 0; i < ctx->count; ++i) {
    FitPoint& r = ctx->points[i];
    if (!(r.flags & kFitTangent)) continue;
    // A record changes only when both neighbours are smooth, so no two adjacent tangents can
    // affect each other and the order of the walk does not matter. Unflagged points inside a line
    // prevent the change.
    if (HasFlags(ctx, FitPrevIndex(ctx, i), kFitSmooth) &&
        HasFlags(ctx, FitNextIndex(ctx, i), kFitSmooth)) {
      r.flags = (r.flags & ~kFitTangent) | kFitSmooth;
    }
  }
}

void FitMarkExtrema(FitContext* ctx) {
  if (ctx->count < 2) return;
  if (ctx->options & kFitMarkX) {
    for (int sense : {1, -1}) {
      // At an extreme of x the outline runs vertically, so the length of a flat run is judged
      // against the height; extremes of y use the width.
      FitFindExtrema(ctx, false, sense, ctx->height_tenth, kFitExtremum | kFitVertical);
    }
  }
  if (ctx->options & kFitMarkY) {
    for (int sense : {1, -1}) {
      FitFindExtrema(ctx, true, sense, ctx->width_tenth, kFitExtremum | kFitHorizontal);
    }
  }
}

int FitKeepRoot(double roots[2], int count) {
  if (count == 2) {
    // Roots too near the start, or before it, are moved to 1 so that the minimum picks the first
    // usable one: -0.5 and 0.4 give 0.4. If neither is usable, the 1 falls to the test below.
    if (roots[0] < 0.006) roots[0] = 1.0;
    if (roots[1] < 0.006) roots[1] = 1.0;
    roots[0] = std::min(roots[0], roots[1]);
    count = 1;
  }
  if (count == 1 && (roots[0] < 0.006 || roots[0] > 0.994)) count = 0;
  return count;
}

int FitCurveExtremum(const FitContext* ctx, const BezCurve& k, double* t) {
  const BezCoefficients c = BezCurveCoefficients(k);
  double counted[2];
  int n = 0;
  for (int axis = 0; axis < 2; ++axis) {
    if (!(ctx->options & (axis == 0 ? kFitSplitX : kFitSplitY))) continue;
    const double a = axis == 0 ? c.a.x : c.a.y;
    const double b = axis == 0 ? c.b.x : c.b.y;
    const double cc = axis == 0 ? c.c.x : c.c.y;
    double roots[2];
    // The extremes along an axis are the zeros of the derivative 3at² + 2bt + c.
    int found = BezSolveQuadratic(3.0 * a, 2.0 * b, cc, roots);
    found = FitKeepRoot(roots, found);
    if (found == 0) continue;
    const double r = roots[0];
    const BezPoint p = BezCurvePointAt(k, r);
    const BezPoint end = r >= 0.5 ? k.p3 : k.p0;
    // An extreme within twice the tolerance of the nearer end, judged by parameter, is not worth a
    // split and would leave a tiny curve.
    if (BezApproxDistance(p.x, p.y, end.x, end.y) > 2.0 * ctx->tolerance) counted[n++] = r;
  }
  if (n == 0) return 0;
  *t = n == 2 ? std::min(counted[0], counted[1]) : counted[0];
  return n;
}

bool FitPrepareContour(FitContext* ctx, BezContour* contour) {
  bool changed = false;
  double curve_length = 0.0;
  double line_length = 0.0;
  int32_t lines = 0;
  int32_t curves = 0;
  const double snap = 4.0 / 3.0 * ctx->tolerance;
  BezPoint p = contour->first->end;
  for (BezSegment* s = contour->first->next; s != nullptr; p = s->end, s = s->next) {
    const double d1 = BezApproxDistance(p.x, p.y, s->c1.x, s->c1.y);
    // Snapping comes before the line test, so a curve whose two handles are both this short is
    // counted as a line.
    if (d1 > 0.0 && d1 < snap) s->c1 = p;
    const double d2 = BezApproxDistance(s->end.x, s->end.y, s->c2.x, s->c2.y);
    if (d2 > 0.0 && d2 < snap) s->c2 = s->end;
    if (FitSegmentIsLine(p, s)) {
      ++lines;
      line_length += BezApproxDistance(p.x, p.y, s->end.x, s->end.y);
      continue;
    }
    ++curves;
    BezCurve k = BezSegmentCurveFrom(p, s);
    double t = 0.0;
    if ((ctx->options & (kFitSplitX | kFitSplitY)) && FitCurveExtremum(ctx, k, &t) > 0) {
      BezCurve left;
      BezCurve right;
      BezierSplitDouble(t, k, &left, &right);
      BezContourInsertSplit(contour, s, left, right, t);
      changed = true;
      k = left;
    }
    // After a split, k is the left part, so that part's length alone is added here.
    curve_length += BezApproxLength(k);
  }
  (void)line_length;
  if (curves > 0 && curve_length > 0.0) {
    // Samples per unit of length, set so that a curve of average length gets samples_per_curve:
    // with 8 samples and four curves totalling 400, the density is 0.08 and a curve of 50 gets 4.
    // Without curves the old density stays.
    ctx->density = ctx->samples_per_curve / (curve_length / curves);
  }
  ctx->line_count = lines;
  ctx->curve_count = curves;
  return changed;
}

BezPoint FitBetweenPoint(const FitContext* ctx, int32_t i) {
  if (i < static_cast<int32_t>(ctx->between.size()) && !std::isnan(ctx->between[i].x)) {
    return ctx->between[i];
  }
  const FitPoint& a = ctx->points[i];
  const FitPoint& b = ctx->points[FitNextIndex(ctx, i)];
  return {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
}

void FitSampleContour(FitContext* ctx, const BezSegment* first, int32_t n, bool fixed) {
  ctx->between.clear();
  const BezPoint start = first->end;
  FitAddPoint(ctx, start.x, start.y, kFitCorner);
  if (first->next != nullptr) ctx->chain_start_direction = BezVecSub(first->next->c1, start);
  // Limits on the spans per curve: with samples_per_curve 8, from 3 to 15.
  const int max_k = 2 * ctx->samples_per_curve - 1;
  const int min_k = std::min<int>(ctx->samples_per_curve, 3);
  BezPoint a = start;
  int kind = kFitKindNone;
  int first_kind = kFitKindNone;
  BezPoint first_b = start;
  BezPoint p = start;
  const BezSegment* s = first->next;
  for (int32_t i = 1; i < n && s != nullptr; ++i, p = s->end, s = s->next) {
    // The junction was appended as the previous segment's end, without flags. It can be classified
    // only now that the following segment supplies b.
    const int32_t junction = ctx->count - 1;
    BezPoint b;
    int this_kind;
    if (!FitSegmentIsLine(p, s)) {
      // A handle lying on its own end gives no direction, so the other control point stands in for
      // it.
      b = WithinEpsilon(s->c1, p) ? s->c2 : s->c1;
      FitClassifyPoint(ctx, junction, a, b, kind, kFitKindCurve);
      const BezCurve k = BezSegmentCurveFrom(p, s);
      int count = ctx->samples_per_curve;
      if (!fixed) {
        const double wanted = ctx->density * BezApproxLength(k);
        // Comparing before the cast keeps a huge value out of the conversion to int, which would
        // be undefined.
        count = wanted >= max_k ? max_k : static_cast<int>(wanted);
        count = std::max(count, min_k);
      }
      if (count > 1) AddCurvePoints(ctx, k, count);
      FitAddPoint(ctx, s->end.x, s->end.y, 0);
      NoteBetweenPoints(ctx, k, junction);
      a = WithinEpsilon(s->c2, s->end) ? s->c1 : s->c2;
      this_kind = kFitKindCurve;
    } else {
      b = s->end;
      FitClassifyPoint(ctx, junction, a, b, kind, kFitKindLine);
      if (!fixed) {
        const BezPoint third = BezLerp(p, s->end, 1.0 / 3.0);
        const BezPoint two_thirds = BezLerp(p, s->end, 2.0 / 3.0);
        // Points at the thirds give a line some weight in a fit. They carry no flags, so they are
        // neither span boundaries nor extreme candidates.
        FitAddPoint(ctx, third.x, third.y, 0);
        FitAddPoint(ctx, two_thirds.x, two_thirds.y, 0);
      }
      FitAddPoint(ctx, s->end.x, s->end.y, 0);
      a = p;
      this_kind = kFitKindLine;
    }
    if (i == 1) {
      // Record 0 can get its real class only once the contour proves closed, so the first
      // segment's data is kept until then.
      first_kind = this_kind;
      first_b = b;
    }
    kind = this_kind;
  }
  ctx->chain_end_direction = BezVecSub(a, PointOf(ctx->points[ctx->count - 1]));
  ctx->closed = 0;
  if (ctx->count > 1) {
    const FitPoint& last = ctx->points[ctx->count - 1];
    const FitPoint& head = ctx->points[0];
    if (last.x == head.x && last.y == head.y) {
      ctx->closed = 1;
      // The repeated start point is dropped, as the index helpers wrap to record 0 instead; the
      // halfway point noted for the new last record still fits. Record 0 is then classified
      // between the last segment and the first.
      --ctx->count;
      FitClassifyPoint(ctx, 0, a, first_b, kind, first_kind);
    } else {
      ctx->points[0].flags = kFitCorner;
      ctx->points[ctx->count - 1].flags = kFitCorner;
    }
  }
}
