/*
 * Fits one cubic segment to the samples between two classified points, leaving its two handles in
 * the context as c1 and c2. FitCurveSegment picks a solve by the kinds of the end points, tries
 * several sample choices until the largest deviation is within the limit, refines the handles and
 * emits the segment. If no try fits, it names a split point instead. A segment with a smooth end
 * is held back until the next one fixes the direction at their shared point, so stretches must be
 * fitted in path order and CompleteDeferredSegment called after the last. The context also carries
 * the previous segment's end and handles from call to call.
 */
#include "geometry/fitting/curve_fitter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "geometry/fitting/fit_measure.h"
#include "geometry/fitting/fit_solves.h"
#include "geometry/fitting/sample_sequence.h"

namespace {

// Saturates instead of wrapping, so an outsized solve yields a far handle and not one on the
// opposite side.
int16_t C16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }
SampleVector Sub(SampleVector a, SampleVector b) { return {C16(int32_t{a.x} - b.x), C16(int32_t{a.y} - b.y)}; }
SampleVector Add(SampleVector a, SampleVector b) { return {C16(int32_t{a.x} + b.x), C16(int32_t{a.y} + b.y)}; }
SampleVector Neg(SampleVector a) { return {C16(-int32_t{a.x}), C16(-int32_t{a.y})}; }
bool IsZero(SampleVector v) { return v.x == 0 && v.y == 0; }
bool IsVertical(uint8_t kind) { return kind == kSampleVerticalExtreme; }
bool IsHorizontal(uint8_t kind) { return kind == kSampleHorizontalExtreme; }
bool IsExtreme(uint8_t kind) { return IsVertical(kind) || IsHorizontal(kind); }

double Cosine(SampleVector u, SampleVector v) {
  double lu = std::hypot(u.x, u.y), lv = std::hypot(v.x, v.y);
  // A zero vector counts as fully aligned, so a handle of no length is left as it is by
  // TangentPull.
  if (lu == 0 || lv == 0) return 1.0;
  return (double(u.x) * v.x + double(u.y) * v.y) / (lu * lv);
}

// What one measurement of a segment against the stretch found, and the controls it was made with.
struct Measurement {
  SampleVector c1, c2;
  int16_t worstIndex = 0;
  int16_t worstDeviation = 0;
  int32_t deviationSum = 0;
};

// The last few segments measured against one stretch. While a stretch is fitted its points stay
// as they are, so a segment is measured again only when its controls differ from those of a
// kept measurement: the refinement returns to the best controls it tried and measures them again.
class MeasurementMemo {
 public:
  void Measure(SampleFitContext& cx) { MeasureBelow(cx, INT32_MAX); }

  // Measures the segment, giving up once its deviation sum reaches `bound` (see
  // MeasureFitErrorBelow); a measurement given up is not kept.
  bool MeasureBelow(SampleFitContext& cx, int32_t bound) {
    // A kept measurement is complete, so only its sum has to be compared; its figures are in the
    // context even when the answer is false.
    if (Recall(cx)) return cx.deviationSum < bound;
    if (!MeasureFitErrorBelow(cx, bound)) return false;
    Keep(cx);
    return true;
  }

  // Measures the segment, giving up once its largest deviation passes `worstBound` (see
  // MeasureFitErrorWithin); answers whether the figures are complete. A measurement given up
  // is not kept.
  bool MeasureWithin(SampleFitContext& cx, int32_t worstBound) {
    if (Recall(cx)) return true;
    if (!MeasureFitErrorWithin(cx, worstBound)) return false;
    Keep(cx);
    return true;
  }

 private:
  // Puts the figures of a kept measurement with the context's controls into the context.
  bool Recall(SampleFitContext& cx) const {
    for (int k = 0; k < size_; ++k) {
      const Measurement& m = kept_[k];
      // Both controls must match exactly, since a change in either gives another curve.
      if (m.c1 == cx.c1 && m.c2 == cx.c2) {
        cx.worstIndex = m.worstIndex;
        cx.worstDeviation = m.worstDeviation;
        cx.deviationSum = m.deviationSum;
        return true;
      }
    }
    return false;
  }
  void Keep(const SampleFitContext& cx) {
    kept_[next_] = {cx.c1, cx.c2, cx.worstIndex, cx.worstDeviation, cx.deviationSum};
    // The slots are used in a ring: once four are filled, the oldest is overwritten.
    next_ = (next_ + 1) % kKept;
    if (size_ < kKept) ++size_;
  }

  static constexpr int kKept = 4;
  Measurement kept_[kKept];
  int size_ = 0;
  int next_ = 0;
};

// Working data for one call of FitCurveSegment: the end indices, the number of steps between them,
// copies of the end positions and the indices of the samples the solves use. The kinds are read
// from the context because they can change during the fit.
struct Stretch {
  SampleFitContext& cx;
  int a, b, n;
  SampleVector p0, p3;
  int e8, e78, q1, q3, t1i, t2i;
  bool arcFound = false;
  int arc1 = 0, arcHalf = 0, arc2 = 0;
  bool alignStart = false, alignEnd = false;
  // Starts empty with each stretch, which matters because a failed fit moves a point and would
  // make older figures wrong.
  MeasurementMemo measurements = {};

  int At(int k) const { return (a + k) % cx.count; }
  // Mean of a point and its two neighbours.
  SampleVector Sample(int i) const {
    const SamplePoint &p = cx.at(SamplePrev(cx, i)), &q = cx.at(i), &r = cx.at(SampleNext(cx, i));
    return {C16((int32_t{p.x} + q.x + r.x) / 3), C16((int32_t{p.y} + q.y + r.y) / 3)};
  }
  SampleVector Raw(int i) const { return VectorOf(cx.at(i)); }
};

// Puts a handle 20 units along the axis of an extreme, towards the other end, or on the raw point
// a third of the way in. A horizontal start at x = 100 with the other end at x = 40 gets its
// handle at x = 80.
void SetStraightControls(Stretch& s) {
  SampleFitContext& cx = s.cx;
  uint8_t k0 = cx.at(s.a).kind, k3 = cx.at(s.b).kind;
  auto toward = [](int16_t from, int16_t to) { return static_cast<int16_t>(to >= from ? 20 : -20); };
  if (IsHorizontal(k0)) cx.c1 = {C16(s.p0.x + toward(s.p0.x, s.p3.x)), s.p0.y};
  else if (IsVertical(k0)) cx.c1 = {s.p0.x, C16(s.p0.y + toward(s.p0.y, s.p3.y))};
  else cx.c1 = s.Raw(s.t1i);
  if (IsHorizontal(k3)) cx.c2 = {C16(s.p3.x + toward(s.p3.x, s.p0.x)), s.p3.y};
  else if (IsVertical(k3)) cx.c2 = {s.p3.x, C16(s.p3.y + toward(s.p3.y, s.p0.y))};
  else cx.c2 = s.Raw(s.t2i);
}

void EmitSegment(SampleFitContext& cx, int a) {
  const SamplePoint& pa = cx.at(a);
  EmitTriple(cx, VectorOf(pa), cx.c1, cx.c2, pa.kind, pa.weight);
}

// Completes a deferred segment: its end handle turned opposite to the direction the new segment
// leaves the shared point, keeping its length; then emitted.
void CompleteDeferred(SampleFitContext& cx, SampleVector startDirection) {
  if (!cx.deferred) return;
  cx.deferred = false;
  // EmitSegment reads the handles from the context, so those of the new segment are set aside and
  // put back afterwards.
  SampleVector c1 = cx.c1, c2 = cx.c2;
  cx.c1 = cx.deferredC1;
  cx.c2 = cx.deferredC2;
  // A zero direction means that nothing smooth follows, and the handle stays as fitted.
  if (!IsZero(startDirection))
    cx.c2 = AimHandle(cx.c2, VectorOf(cx.at(cx.deferredEnd)), Neg(startDirection));
  EmitSegment(cx, cx.deferredStart);
  cx.c1 = c1;
  cx.c2 = c2;
}

bool EmitOrDefer(Stretch& s) {
  SampleFitContext& cx = s.cx;
  const SamplePoint& pb = cx.at(s.b);
  // The first classified point never joins smoothly to a deferred segment (see smoothJoin in
  // FitCurveSegment), so a segment ending there is emitted at once, as is one whose end handle has
  // no length. There is one slot for a deferred segment; callers complete the earlier one before
  // coming here.
  if (IsSmoothKind(pb.kind) && s.b != FirstClassified(cx) && !(cx.c2 == s.p3)) {
    cx.deferred = true;
    cx.deferredStart = static_cast<int16_t>(s.a);
    cx.deferredEnd = static_cast<int16_t>(s.b);
    cx.deferredC1 = cx.c1;
    cx.deferredC2 = cx.c2;
    return true;
  }
  EmitSegment(cx, s.a);
  return true;
}

// Whether the segment lies within the largest deviation allowed. Only the last of a stretch's
// tries leaves figures that are read when it fails (its worst point splits the stretch), so
// an earlier try's measurement is given up once a point lies too far.
bool Fits(Stretch& s, bool lastTry) {
  SampleFitContext& cx = s.cx;
  if (lastTry)
    s.measurements.Measure(cx);
  else if (!s.measurements.MeasureWithin(cx, cx.params.maxError))
    return false;
  return cx.worstDeviation <= cx.params.maxError;
}

// Re-aims a handle at the sample near its end when the handle misses it badly.
void AimCheck(Stretch& s, bool start) {
  SampleFitContext& cx = s.cx;
  SampleVector end = start ? s.p0 : s.p3;
  SampleVector& h = start ? cx.c1 : cx.c2;
  SampleVector smp = s.Sample(start ? s.e8 : s.e78);
  // The distances are squared, so the handle may miss the sample by about 1.4 times the chord's
  // distance: with the sample 4 from the chord, 5 passes (25 against 32) and 6 does not (36).
  if (SegmentDistanceSquared(end, h, smp) > 2 * SegmentDistanceSquared(s.p0, s.p3, smp))
    h = AimHandle(h, end, Sub(smp, end));
}

void TangentPull(Stretch& s, bool start, SampleVector incoming, bool smoothJoin) {
  SampleFitContext& cx = s.cx;
  bool flag = start ? s.alignStart : s.alignEnd;
  SampleVector t = start ? cx.t0 : cx.t1;
  SampleVector end = start ? s.p0 : s.p3;
  SampleVector& h = start ? cx.c1 : cx.c2;
  if (flag && !IsZero(t)) {
    bool corner = KindBits(cx.at(start ? s.a : s.b).kind) == 0;
    // The limits are the cosines of 45, 30 and 15 degrees. At a plain corner a handle 45 degrees
    // or more off the tangent is turned onto it, one between 30 and 45 goes halfway, and a closer
    // one stays; elsewhere the limits are 30 and 15.
    double lower = corner && !(start && smoothJoin) ? 0.707 : 0.866;
    double upper = corner && !(start && smoothJoin) ? 0.866 : 0.966;
    double c = Cosine(Sub(h, end), t);
    SampleVector aimed = AimHandle(h, end, t);
    if (c <= lower) h = aimed;
    else if (c <= upper) h = {C16(aimed.x / 2 + h.x / 2), C16(aimed.y / 2 + h.y / 2)};
  }
  // Blends the handle's direction with the one in which the previous segment arrives, whether or
  // not the tangent was found usable.
  if (start && smoothJoin && !IsZero(incoming)) h = AimHandle(h, end, Add(Sub(h, end), incoming));
}

// The check against the sample comes before the pull, so the tangent has the last word on the
// direction. The end is pulled even when its check is skipped, while the start is left alone
// entirely without aimStart, as a held handle requires.
void AfterSolve(Stretch& s, bool aimEnd, bool aimStart, SampleVector incoming, bool smoothJoin) {
  if (aimEnd) AimCheck(s, false);
  TangentPull(s, false, incoming, smoothJoin);
  if (aimStart) {
    AimCheck(s, true);
    TangentPull(s, true, incoming, smoothJoin);
  }
}

// The other sample re-chosen: the point near index i whose coordinate lies nearest to the
// prediction, when one is strictly nearer than the current sample value; else the raw point.
SampleVector Rechoose(const Stretch& s, int index, int window, bool alongX, int32_t predicted,
                      SampleVector current) {
  int32_t bestDiff = std::abs((alongX ? current.x : current.y) - predicted);
  SampleVector best = s.Raw(index);
  // A window of 0 or 1 leaves nothing to search beyond the index itself; with 0 the loop does not
  // run and the raw point is returned.
  for (int k = -(window - 1); k <= window - 1; ++k) {
    // The second remainder brings an index that went below zero back into range.
    int i = ((index + k) % s.cx.count + s.cx.count) % s.cx.count;
    int32_t v = alongX ? s.cx.at(i).x : s.cx.at(i).y;
    if (std::abs(v - predicted) < bestDiff) {
      bestDiff = std::abs(v - predicted);
      best = s.Raw(i);
    }
  }
  return best;
}

enum class Family { kThirds, kQuarters, kArcThirds };

// One handle held on its end's coordinate (x for a vertical handle, y for a horizontal one).
void SolveOneHeld(Stretch& s, bool startHeld, bool vertical, Family family) {
  SampleFitContext& cx = s.cx;
  bool quarters = family == Family::kQuarters;
  int i1 = family == Family::kThirds ? s.t1i : quarters ? s.q1 : s.arc1;
  int i2 = family == Family::kThirds ? s.t2i : quarters ? s.q3 : s.arc2;
  SampleVector s1 = s.Sample(i1), s2 = s.Sample(i2);
  auto held = [&](SampleVector v) -> int32_t { return vertical ? v.x : v.y; };
  auto freeC = [&](SampleVector v) -> int32_t { return vertical ? v.y : v.x; };
  int32_t p0 = held(s.p0), p3 = held(s.p3), c1, c2;
  int window = quarters ? s.n / 6 : s.n / 5;
  if (startHeld) {
    c1 = p0;
    c2 = quarters ? SolveAgainstConstrainedQuarters(p0, p3, held(s1)) : SolveAgainstConstrainedThirds(p0, p3, held(s1));
    // Evaluates the cubic at k/den, here 2/3 or 3/4. For thirds with p0 = c1 = 0, c2 = 30 and p3 =
    // 60 this is (360 + 480) / 27, which gives 31. The 64-bit k keeps the products from
    // overflowing.
    int64_t k = quarters ? 3 : 2, den = quarters ? 4 : 3, m = den - k;
    int32_t predicted = static_cast<int32_t>((m * m * m * p0 + 3 * k * m * m * c1 + 3 * k * k * m * c2 + k * k * k * p3) /
                                             (den * den * den));
    s2 = Rechoose(s, i2, window, vertical, predicted, s2);
  } else {
    c2 = p3;
    c1 = quarters ? SolveAgainstConstrainedQuarters(p3, p0, held(s2)) : SolveAgainstConstrainedThirds(p3, p0, held(s2));
    // The same evaluation at 1/3 or 1/4, since the sample near the start is now the one to choose.
    int64_t k = 1, den = quarters ? 4 : 3, m = den - k;
    int32_t predicted = static_cast<int32_t>((m * m * m * p0 + 3 * k * m * m * c1 + 3 * k * k * m * c2 + k * k * k * p3) /
                                             (den * den * den));
    s1 = Rechoose(s, i1, window, vertical, predicted, s1);
  }
  ControlPair f = quarters ? SolveSystemQuarters(freeC(s.p0), freeC(s1), freeC(s2), freeC(s.p3))
                           : SolveSystemThirds(freeC(s.p0), freeC(s1), freeC(s2), freeC(s.p3));
  if (vertical) {
    cx.c1 = {C16(c1), C16(f.c1)};
    cx.c2 = {C16(c2), C16(f.c2)};
  } else {
    cx.c1 = {C16(f.c1), C16(c1)};
    cx.c2 = {C16(f.c2), C16(c2)};
  }
}

void SolveBothHeld(Stretch& s, bool vertical, bool arc) {
  SampleFitContext& cx = s.cx;
  int i1 = arc ? s.arc1 : s.t1i, i2 = arc ? s.arc2 : s.t2i;
  SampleVector s1 = s.Sample(i1), s2 = s.Sample(i2);
  auto held = [&](SampleVector v) -> int32_t { return vertical ? v.x : v.y; };
  auto freeC = [&](SampleVector v) -> int32_t { return vertical ? v.y : v.x; };
  int window = s.n / 6;
  // With both handles held, the ends alone fix the held coordinate along the curve, so it can be
  // predicted before anything is solved; swapping the ends gives the value at the other third.
  s1 = Rechoose(s, i1, window, vertical, PredictBothHeldThird(held(s.p0), held(s.p3)), s1);
  s2 = Rechoose(s, i2, window, vertical, PredictBothHeldThird(held(s.p3), held(s.p0)), s2);
  ControlPair f = SolveSystemThirds(freeC(s.p0), freeC(s1), freeC(s2), freeC(s.p3));
  if (vertical) {
    cx.c1 = {s.p0.x, C16(f.c1)};
    cx.c2 = {s.p3.x, C16(f.c2)};
  } else {
    cx.c1 = {C16(f.c1), s.p0.y};
    cx.c2 = {C16(f.c2), s.p3.y};
  }
}

// Solves x and y independently, assuming that the samples sit at fixed parameters, thirds or
// quarters.
void SolveFree(Stretch& s, int i1, int i2, bool quarters) {
  SampleVector s1 = s.Sample(i1), s2 = s.Sample(i2);
  auto solve = quarters ? SolveFreeQuarters : SolveFreeThirds;
  ControlPair x = solve(s.p0.x, s1.x, s2.x, s.p3.x), y = solve(s.p0.y, s1.y, s2.y, s.p3.y);
  s.cx.c1 = {C16(x.c1), C16(y.c1)};
  s.cx.c2 = {C16(x.c2), C16(y.c2)};
}

void SolveChord(Stretch& s, int i1, int i2) {
  SampleVector s1 = s.Sample(i1), s2 = s.Sample(i2);
  SampleVector ch = Sub(s.p3, s.p0);
  int64_t len2 = int64_t{ch.x} * ch.x + int64_t{ch.y} * ch.y;
  constexpr int32_t kDen = 4096;
  // Places a sample by its projection onto the chord, in 4096ths: on a chord of (100, 0) a sample
  // 25 units along gets 1024. Samples beyond an end are clamped to it, and a chord of no length
  // gives 0.
  auto param = [&](SampleVector p) {
    if (len2 == 0) return 0;
    int64_t dot = (int64_t{p.x} - s.p0.x) * ch.x + (int64_t{p.y} - s.p0.y) * ch.y;
    return static_cast<int32_t>(std::clamp<int64_t>(dot * kDen / len2, 0, kDen));
  };
  int32_t n1 = param(s1), n2 = param(s2);
  ControlPair x = SolveChordParameters(s.p0.x, s1.x, s2.x, s.p3.x, n1, n2, kDen);
  ControlPair y = SolveChordParameters(s.p0.y, s1.y, s2.y, s.p3.y, n1, n2, kDen);
  s.cx.c1 = {C16(x.c1), C16(y.c1)};
  s.cx.c2 = {C16(x.c2), C16(y.c2)};
}

// Holds a handle that points away from the other end on the side of the neighbouring
// classified point to 3 units from its end, towards the other end.
void Clamp(Stretch& s, bool start, bool alongY) {
  SampleFitContext& cx = s.cx;
  SampleVector& h = start ? cx.c1 : cx.c2;
  SampleVector end = start ? s.p0 : s.p3, other = start ? s.p3 : s.p0;
  SampleVector nb = VectorOf(cx.at(start ? PrevClassified(cx, s.a) : NextClassified(cx, s.b)));
  auto get = [&](SampleVector v) { return alongY ? v.y : v.x; };
  int32_t he = get(h), ee = get(end), oe = get(other), ne = get(nb);
  // The handle points backwards, away from the other end. With the end at 100, the other end at
  // 160, the handle at 90 and the neighbour at 40, the handle lies on the neighbour's side and is
  // set to 103.
  bool between = (he < ee && ee < oe) || (oe < ee && ee < he);
  bool handleSide = (ne - ee) * int64_t(he - ee) > 0;
  if (!between || !handleSide) return;
  int16_t v = C16(ee + (oe > ee ? 3 : -3));
  if (alongY) h.y = v; else h.x = v;
}

// Changes the length by a tenth, but by at least one unit and never below zero: 45 becomes 41 or
// 49.
SampleVector Shorten(SampleVector h, SampleVector end, bool lengthen) {
  SampleVector d = Sub(h, end);
  int32_t len = ExactLength(d.x, d.y);
  int32_t step = std::max(1, len / 10);
  return OffsetAlong(d, lengthen ? len + step : std::max(0, len - step), end);
}

// A nudge of a corner handle perpendicular to the chord.
SampleVector CornerNudge(Stretch& s, SampleVector h, SampleVector end, bool away, bool bothSameSide) {
  SampleVector ch = Sub(s.p3, s.p0);
  int32_t clen = ExactLength(ch.x, ch.y);
  if (clen == 0) return h;
  // The sign tells which side of the chord the handle lies on, and the size divided by the chord
  // length gives its height above it.
  int64_t cross = int64_t{ch.x} * (h.y - s.p0.y) - int64_t{ch.y} * (h.x - s.p0.x);
  int32_t dist = static_cast<int32_t>(std::llabs(cross) / clen);
  int sideSign = cross >= 0 ? 1 : -1;
  SampleVector normal{C16(-ch.y * sideSign), C16(ch.x * sideSign)};  // points away from the chord
  int32_t sixth = dist / 6;
  if (away) {
    // A handle less than 6 units from the chord has no sixth to move by, so it goes out by one
    // unit, provided both handles lie on the same side; otherwise it is just shortened.
    if (sixth == 0 && bothSameSide) return OffsetAlong(normal, 1, h);
    return Shorten(OffsetAlong(normal, sixth, h), end, false);
  }
  // The opposite move: at least one unit towards the chord, together with a longer handle. At a
  // height of 30 either direction moves by 5.
  return Shorten(OffsetAlong(normal, -std::max(1, sixth), h), end, true);
}

// Improves one handle step by step while the sum of deviations falls, the other handle staying
// fixed. Corner handles move across the chord as well as changing length; others change length
// alone, which keeps their direction.
void RefineHandle(Stretch& s, bool start) {
  SampleFitContext& cx = s.cx;
  SampleVector& h = start ? cx.c1 : cx.c2;
  SampleVector end = start ? s.p0 : s.p3;
  uint8_t kind = cx.at(start ? s.a : s.b).kind;
  bool cornerNudges = start ? KindBits(kind) == 0 : !IsExtreme(kind);
  s.measurements.Measure(cx);
  int32_t best = cx.deviationSum;
  // The first series moves outwards or shortens, the second does the reverse and is tried only if
  // the first brought no gain. A series ends at its first step that fails to lower the sum, or
  // after 13 steps.
  for (int series = 0; series < 2; ++series) {
    bool helped = false;
    for (int k = 0; k < 13; ++k) {
      SampleVector keep = h;
      if (cornerNudges) {
        SampleVector ch = Sub(s.p3, s.p0);
        auto side = [&](SampleVector p) {
          return int64_t{ch.x} * (p.y - s.p0.y) - int64_t{ch.y} * (p.x - s.p0.x);
        };
        bool same = side(cx.c1) * side(cx.c2) > 0;
        h = CornerNudge(s, h, end, series == 0, same);
      } else {
        h = Shorten(h, end, series == 1);
      }
      if (s.measurements.MeasureBelow(cx, best)) {
        best = cx.deviationSum;
        helped = true;
      } else {
        h = keep;
        break;
      }
    }
    if (helped) break;
  }
  // The last rejected try may have left its own figures in the context; this brings back those of
  // the handles that were kept, usually from the memo.
  s.measurements.Measure(cx);
}

void Refine(Stretch& s) {
  // The end handle is refined against the start handle's final position, so swapping the two calls
  // can change the result.
  RefineHandle(s, true);
  RefineHandle(s, false);
}

// Finds the samples at a third, half and two thirds of the path length, which differ from those by
// index where points are unevenly spaced. With running lengths 0, 10, 20, 30, 60 a third falls on
// point 2, while by index it is point 1.
void FindArcSamples(Stretch& s) {
  SampleFitContext& cx = s.cx;
  int64_t total = 0;
  // The running arc lengths, in a buffer kept from one stretch to the next.
  thread_local std::vector<int64_t> at;
  at.assign(static_cast<size_t>(s.n + 1), 0);
  for (int k = 1; k <= s.n; ++k) {
    SampleVector d = Sub(s.Raw(s.At(k)), s.Raw(s.At(k - 1)));
    total += ExactLength(d.x, d.y);
    at[static_cast<size_t>(k)] = total;
  }
  auto nearest = [&](int64_t target) {
    int best = -1;
    int64_t bestD = INT64_MAX;
    // Leaves out both ends, which carry no information for a solve; on a tie the earlier point
    // wins.
    for (int k = 1; k < s.n; ++k) {
      int64_t d = std::llabs(at[static_cast<size_t>(k)] - target);
      if (d < bestD) {
        bestD = d;
        best = k;
      }
    }
    return best;
  };
  int k1 = nearest(total / 3), kh = nearest(total / 2), k2 = nearest(2 * total / 3);
  s.arcFound = k1 > 0 && kh > 0 && k2 > 0;
  s.arc1 = s.arcFound ? s.At(k1) : s.t1i;
  s.arcHalf = s.arcFound ? s.At(kh) : SampleMid(cx, s.a, s.b);
  s.arc2 = s.arcFound ? s.At(k2) : s.t2i;
}

}  // namespace

// The zero direction leaves the end handle as it was fitted, which suits a last segment with no
// successor.
void CompleteDeferredSegment(SampleFitContext& cx) { CompleteDeferred(cx, {}); }

// Returns true once the segment is emitted or deferred. On false nothing has been emitted, and
// split holds the index of the point where the stretch should be divided.
bool FitCurveSegment(SampleFitContext& cx, int a, int b, int16_t* split) {
  // These still describe the previous call; they supply the arriving direction at a and are put
  // back if the fit fails with a free start handle.
  const int16_t prevStart = cx.start, prevEnd = cx.end;
  const SampleVector prevC1 = cx.c1, prevC2 = cx.c2;
  Stretch s{cx, a, b, SampleSpan(cx, a, b), VectorOf(cx.at(a)), VectorOf(cx.at(b)), 0, 0, 0, 0, 0, 0};
  const int n = s.n;
  SamplePoint& P0 = cx.at(a);
  SamplePoint& P3 = cx.at(b);
  // 1. A smooth start completes the deferred previous segment.
  const bool smoothJoin = IsSmoothKind(P0.kind) && a != FirstClassified(cx) && !(prevC2 == s.p0) && cx.deferred;
  // 2. The stretch and its sample indices.
  cx.start = static_cast<int16_t>(a);
  cx.end = static_cast<int16_t>(b);
  cx.chordLength = StretchChordLength(cx, a, b);
  // For 8 steps the marks fall on 1 and 7 for the eighths, 2 and 6 for the quarters, and 2 and 5
  // for the thirds.
  s.e8 = s.At(n / 8);
  s.e78 = s.At((7 * n + 4) / 8);
  s.q1 = s.At((n + 2) / 4);
  s.q3 = s.At((3 * n + 2) / 4);
  s.t1i = s.At(n / 3);
  s.t2i = s.At((2 * n + 1) / 3);
  // 3. Short stretches.
  if (n < 3 || (cx.closed != kSequenceOpen && n <= 4)) {
    CompleteDeferred(cx, {});
    SampleVector ch = Sub(s.p3, s.p0);
    // Takes 39 hundredths of the chord, rounded, so a chord of 50 gives 20. On a quarter circle
    // the usual handle of 0.5523 radii over a chord of 1.414 radii has about this ratio.
    int32_t h = (ExactLength(ch.x, ch.y) * 39 + 50) / 100;
    if (IsHorizontal(P0.kind) && IsVertical(P3.kind)) {
      cx.c1 = OffsetAlong({C16(s.p3.x - s.p0.x), 0}, h, s.p0);
      cx.c2 = OffsetAlong({0, C16(s.p0.y - s.p3.y)}, h, s.p3);
    } else if (IsVertical(P0.kind) && IsHorizontal(P3.kind)) {
      cx.c1 = OffsetAlong({0, C16(s.p3.y - s.p0.y)}, h, s.p0);
      cx.c2 = OffsetAlong({C16(s.p0.x - s.p3.x), 0}, h, s.p3);
    } else {
      if (!IsExtreme(P0.kind)) P0.kind = kSampleCorner;
      if (!IsExtreme(P3.kind)) P3.kind = kSampleCorner;
      // Without inner points the handles sit on the ends, which draws a straight line.
      if (n < 2) {
        cx.c1 = s.p0;
        cx.c2 = s.p3;
      } else {
        SetStraightControls(s);
      }
    }
    EmitSegment(cx, a);
    return true;
  }
  // 4. Kind repair of a short corner-to-split stretch.
  auto retype = [&](SamplePoint& p, int neighbour) {
    if (neighbour == -1) return;
    const SamplePoint& q = cx.at(neighbour);
    if (q.kind == kSamplePlain) return;
    // A classified neighbour on the same column makes the corner the end of a vertical edge, so
    // the curve is to leave it vertically; the row is tried only if the column does not match.
    if (std::abs(p.x - q.x) <= 4) p.kind = kSampleVerticalExtreme;
    else if (std::abs(p.y - q.y) < 5) p.kind = kSampleHorizontalExtreme;
  };
  SampleVector chord = Sub(s.p3, s.p0);
  int32_t exact = ExactLength(chord.x, chord.y);
  if (P0.kind == kSampleCorner && P3.kind == kSampleSplit && exact < 50) retype(P0, SamplePrev(cx, a));
  else if (P3.kind == kSampleCorner && P0.kind == kSampleSplit && exact < 50) retype(P3, SampleNext(cx, b));
  // 5. Tangents.
  cx.t0 = ForwardTangent(cx, a);
  SampleVector incoming{};
  // At such a point the tangents of both sides are added, so neither side alone sets the
  // direction. The previous end handle counts only if the last segment really ended here.
  if (KindBits(P0.kind) == 2) {
    cx.t0 = Add(cx.t0, BackwardTangent(cx, a));
    if (a == prevEnd) incoming = Sub(s.p0, prevC2);
  }
  SampleVector back = BackwardTangent(cx, b);
  if (KindBits(P3.kind) == 2) back = Add(back, ForwardTangent(cx, b));
  // Turned round to point from the end into the stretch, as the end handle does.
  cx.t1 = Neg(back);
  // The limit is at most 50 degrees: a corner angle of 60 gives 40, and one of 90 gives 50. The
  // tangent above was already blended and stays so.
  if (P3.kind == kSampleSplit && P3.angle > std::min(cx.params.cornerAngle - 20, 50)) P3.kind = kSampleCorner;
  // 6. Nearly straight stretches.
  bool bulges = false;
  if (ChordDeviation(cx, a, b, 12, &bulges, true) <= 12) {
    SetStraightControls(s);
    if (smoothJoin) cx.c1 = AimHandle(cx.c1, s.p0, Add(BackwardTangent(cx, a), incoming));
    Refine(s);
    if (smoothJoin && cx.worstDeviation > cx.params.maxError) {
      // Turning the start handle into the incoming direction bent the straight stretch off its
      // points: the stretch stays straight and meets the previous segment at a corner, whose
      // end handle is then left as it was fitted.
      P0.kind = kSampleCorner;
      SetStraightControls(s);
      Refine(s);
      CompleteDeferred(cx, {});
    } else {
      // Comes after the refinement, because the previous segment's end handle has to match the
      // final direction of this start handle.
      CompleteDeferred(cx, Sub(cx.c1, s.p0));
    }
    return EmitOrDefer(s);
  }
  // 7. The cascade of solves.
  FindArcSamples(s);
  // A tangent is used for pulling only if it lies within about 45 degrees of the direction to the
  // quarter sample, since a tangent taken near the end can be misled by a few stray points.
  auto aligned = [&](SampleVector t, SampleVector end, SampleVector smp) {
    return !IsZero(t) && Cosine(t, Sub(smp, end)) >= 0.707;
  };
  s.alignStart = aligned(cx.t0, s.p0, s.Sample(s.q1));
  s.alignEnd = aligned(cx.t1, s.p3, s.Sample(s.q3));
  if (KindBits(P0.kind) == 1) P0.kind = kSampleCorner;
  if (KindBits(P3.kind) == 1) P3.kind = kSampleCorner;

  const bool v0 = IsVertical(P0.kind), h0 = IsHorizontal(P0.kind);
  const bool v3 = IsVertical(P3.kind), h3 = IsHorizontal(P3.kind);
  bool ok = false;
  bool adjustsStart = false;
  // Both ends hold their handles to the same axis. The thirds by index are tried first, then those
  // by path length, and the second try is measured in full so that a failure yields a split point.
  if ((v0 && v3) || (h0 && h3)) {
    for (bool arc : {false, true}) {
      SolveBothHeld(s, v0, arc);
      if ((ok = Fits(s, arc))) break;
    }
    if (ok) {
      // May move a handle after the fit was accepted; the refinement below measures the changed
      // curve anew.
      Clamp(s, true, v0);
      Clamp(s, false, v0);
    }
  } else if ((v0 && h3) || (h0 && v3)) {
    const int halves[] = {SampleMid(cx, a, b), s.arcHalf};
    for (int k = 0; k < 2; ++k) {
      // One handle is vertical and the other horizontal, so a single sample near the middle is
      // enough; the mirrored form serves a horizontal start.
      if (v0)
        SolveQuarterCircle(s.p0, s.Sample(halves[k]), s.p3, &cx.c1, &cx.c2);
      else
        SolveQuarterCircleMirrored(s.p0, s.Sample(halves[k]), s.p3, &cx.c1, &cx.c2);
      if ((ok = Fits(s, k == 1))) break;
    }
    if (ok) {
      Clamp(s, false, !v0);
      Clamp(s, true, v0);
    }
  } else if (v0 || h0) {
    int tries = 0;
    for (Family f : {Family::kThirds, Family::kQuarters, Family::kArcThirds}) {
      SolveOneHeld(s, true, v0, f);
      // The check of the end handle against its sample is dropped on the third try for a vertical
      // start; the tangent pull still applies.
      AfterSolve(s, tries < 2 || h0, false, incoming, false);
      ++tries;
      if ((ok = Fits(s, f == Family::kArcThirds))) break;
    }
    if (ok) Clamp(s, true, v0);
  } else if (v3 || h3) {
    // Marks the cases where the start handle is free and depends on the previous segment, so a
    // failure must restore that segment's data.
    adjustsStart = true;
    for (Family f : {Family::kThirds, Family::kQuarters, Family::kArcThirds}) {
      SolveOneHeld(s, false, v3, f);
      AimCheck(s, true);
      TangentPull(s, true, incoming, smoothJoin);
      if ((ok = Fits(s, f == Family::kArcThirds))) break;
    }
    if (ok) Clamp(s, false, v3);
  } else {
    adjustsStart = true;
    // Alternates fixed parameters with ones projected onto the chord, first at thirds and then at
    // quarters, and ends with the thirds by path length. Solves are not compared: the first within
    // the limit wins.
    for (int attempt = 0; attempt < 5 && !ok; ++attempt) {
      switch (attempt) {
        case 0: SolveFree(s, s.t1i, s.t2i, false); break;
        case 1: SolveChord(s, s.t1i, s.t2i); break;
        case 2: SolveFree(s, s.q1, s.q3, true); break;
        case 3: SolveChord(s, s.q1, s.q3); break;
        default: SolveFree(s, s.arc1, s.arc2, false); break;
      }
      AfterSolve(s, true, true, incoming, smoothJoin);
      ok = Fits(s, attempt == 4);
    }
  }
  if (!ok) {
    int worst = cx.worstIndex;
    // The split point is smoothed with its neighbours and stays so in the context, so that both
    // new stretches share an end less affected by a single jagged sample.
    SampleVector mean = s.Sample(worst);
    cx.at(worst).x = mean.x;
    cx.at(worst).y = mean.y;
    // The next attempt from the same start reads these again for its smooth join. The deferred
    // segment has not been touched on this path, so it is still waiting.
    if (adjustsStart) {
      cx.start = prevStart;
      cx.end = prevEnd;
      cx.c1 = prevC1;
      cx.c2 = prevC2;
    }
    *split = static_cast<int16_t>(worst);
    return false;
  }
  // As with straight stretches, the handles must be final before the previous segment is
  // completed, and that must happen before this one may take its place as the deferred segment.
  Refine(s);
  CompleteDeferred(cx, Sub(cx.c1, s.p0));
  return EmitOrDefer(s);
}
