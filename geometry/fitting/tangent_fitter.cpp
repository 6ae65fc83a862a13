/*
 * Searches for the two handle lengths of one curve segment while its end directions stay fixed.
 * FitSegmentWithTangents takes the directions from nearby samples, then changes one handle at a
 * time and reads the error back from the context after each measurement. A close enough fit goes
 * out as a triple; otherwise nothing is emitted and the caller gets a split index, which
 * PenAngleSplit may choose. Segments must be fitted in sequence order, because each emission
 * leaves its second control in the context for the next triple.
 */
#include "geometry/fitting/tangent_fitter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "geometry/fitting/fit_measure.h"
#include "geometry/fitting/sample_sequence.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

SampleVector Negate(SampleVector v) {
  return {static_cast<int16_t>(-v.x), static_cast<int16_t>(-v.y)};
}

SampleVector AddClamped(SampleVector a, SampleVector b) {
  return {static_cast<int16_t>(std::clamp(a.x + b.x, -32768, 32767)),
          static_cast<int16_t>(std::clamp(a.y + b.y, -32768, 32767))};
}

// Signed direction in whole degrees, -179 to 180.
int SignedDegrees(SampleVector v) {
  int d = DirectionDegrees(v.x, v.y);
  return d > 180 ? d - 360 : d;
}

struct HandleState {
  int16_t h1, h2, worst, worstIndex;
};

}  // namespace

SampleVector SnapTangentToPen(SampleVector tangent, int penAngle) {
  double r = penAngle * kPi / 180.0;
  auto pen = SampleVector{static_cast<int16_t>(std::lround(std::cos(r) * 256)),
                          static_cast<int16_t>(std::lround(std::sin(r) * 256))};
  int e = SignedDegrees(tangent);
  int diff = std::abs(e - penAngle);
  if (diff <= 5) return pen;
  // Picks the normal on the tangent's side of the x axis: with pen angle 30, a tangent at 118
  // degrees becomes (-128, 222), which points at 120.
  if (diff < 175) {
    if (e > 0) return {static_cast<int16_t>(-pen.y), pen.x};
    if (e < 0) return {pen.y, static_cast<int16_t>(-pen.x)};
    return tangent;
  }
  return Negate(pen);
}

int PenAngleSplit(const SampleFitContext& cx, int a, int b) {
  int n = SampleSpan(cx, a, b);
  // Keeps the split away from both ends: a span of 20 tries offsets 5 to 14.
  int from = (n + 2) / 4, to = (3 * n + 2) / 4;
  int best = -1, bestDiff = 1000;
  for (int k = from; k < to; ++k) {
    int j = (a + k) % cx.count;
    int d = std::abs(cx.at(j).angle - cx.params.penAngle);
    // Sample directions are folded to 90 degrees, so 88 and 2 are neighbours: their difference of
    // 86 becomes 4.
    if (d > 84) d = 90 - d;
    if (d < bestDiff) {
      bestDiff = d;
      best = j;
    }
  }
  return bestDiff <= 5 ? best : -1;
}

bool FitSegmentWithTangents(SampleFitContext& cx, int a, int b, int16_t* split) {
  const CurveFitParams& pr = cx.params;
  const int iterations = pr.tightFit ? 24 : 12;
  cx.start = static_cast<int16_t>(a);
  cx.end = static_cast<int16_t>(b);
  cx.chordLength = StretchChordLength(cx, a, b);
  const SamplePoint& pa = cx.at(a);
  const SamplePoint& pb = cx.at(b);

  cx.t0 = ForwardTangent(cx, a);
  // Summing both sides gives the segments that meet at a smooth point the same direction there, so
  // the join has no kink.
  if (KindBits(pa.kind) == 2) cx.t0 = AddClamped(cx.t0, BackwardTangent(cx, a));
  SampleVector back = BackwardTangent(cx, b);
  if (KindBits(pb.kind) == 2) back = AddClamped(back, ForwardTangent(cx, b));
  // Backward tangents point along the sequence; the second handle must point from b back into the
  // segment.
  cx.t1 = Negate(back);

  if (!pr.findExtrema) {
    int da = std::abs(pa.angle - pr.penAngle);
    int db = std::abs(pb.angle - pr.penAngle);
    if (pa.kind == kSampleSplit && da <= 5) cx.t0 = SnapTangentToPen(cx.t0, pr.penAngle);
    if (pb.kind == kSampleSplit && (db <= 5 || db >= 85)) cx.t1 = SnapTangentToPen(cx.t1, pr.penAngle);
  }

  const int32_t dx = int32_t{pb.x} - pa.x, dy = int32_t{pb.y} - pa.y;
  const int32_t reach = OctDistance(dx, dy);
  cx.h1 = cx.h2 = static_cast<int16_t>((ExactLength(dx, dy) * 39 + 50) / 100);
  // For a chord of 100 the handles start at 39 and the steps at 9. With a shrink shift of 1, a
  // handle that never improves tries +9, -9, +4, -4, +2, -2, +1, -1 and then stops.
  int32_t step1 = cx.h1 / 4, step2 = step1;
  MeasureFitError(cx);
  HandleState best{cx.h1, cx.h2, cx.worstDeviation, cx.worstIndex};
  // One less than the measured sum, so the first change kept must be a real gain; later ties are
  // accepted.
  int32_t bestSum = cx.deviationSum - 1;

  // Tries handle length h for one end; keeps it when the deviation sum does not grow.
  auto attempt = [&](int16_t* handle, int16_t* bestHandle, int32_t* step) {
    if (*step == 0) return;
    int32_t h = *handle + *step;
    bool better = false;
    if (h >= 0 && h <= reach) {
      *handle = static_cast<int16_t>(h);
      MeasureFitError(cx);
      better = cx.deviationSum <= bestSum;
    }
    if (better) {
      bestSum = cx.deviationSum;
      best = {cx.h1, cx.h2, cx.worstDeviation, cx.worstIndex};
    } else {
      // The shift of a 16-bit step is held to 0..15: any larger shift empties the step.
      *step = *step > 0 ? -*step : (-*step) >> std::clamp<int>(pr.handleShrinkShift, 0, 15);
      *handle = static_cast<int16_t>(*bestHandle + *step);
      *handle = static_cast<int16_t>(*handle - *step);  // the next attempt adds the step again
    }
  };

  for (int i = 0; i <= iterations && cx.worstDeviation <= cx.hardLimit; ++i) {
    int32_t before = bestSum;
    cx.h2 = best.h2;
    attempt(&cx.h1, &best.h1, &step1);
    cx.h1 = best.h1;
    attempt(&cx.h2, &best.h2, &step2);
    cx.h2 = best.h2;
    if (step1 == 0 && step2 == 0) break;
    if (bestSum >= before && cx.worstDeviation > cx.unit && pr.strictErrorLimit) break;
  }

  // Judged on the saved best, since the context may still hold the figures of a rejected attempt.
  if (best.worst > pr.maxError) {
    int s = best.worstIndex;
    if (!pr.findExtrema) {
      int pen = PenAngleSplit(cx, a, b);
      if (pen >= 0) s = pen;
    }
    *split = static_cast<int16_t>(s);
    return false;
  }
  SampleVector p0 = VectorOf(pa), p3 = VectorOf(pb);
  cx.c1 = OffsetAlong(cx.t0, best.h1, p0);
  cx.c2 = OffsetAlong(cx.t1, best.h2, p3);
  EmitTriple(cx, p0, cx.c1, cx.c2, pa.kind, pa.weight);
  return true;
}
