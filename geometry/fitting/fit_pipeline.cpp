/*
 * Takes a dense run of sample points to curve triples through one shared SampleFitContext.
 * FitSamples copies the parameters into it, and the classification and clean-up steps then rewrite
 * kinds, positions and cx.count in place. EmitSegments finally walks from one classified point to
 * the next and hands stretches with samples in them to FitSampleSpan, which splits them where a
 * fit fails. The order of the steps matters, since later ones read the kinds and limits that
 * earlier ones leave behind.
 */
#include "geometry/fitting/fit_pipeline.h"

#include <algorithm>
#include <cmath>

#include "geometry/fitting/autotrace_cleanup.h"
#include "geometry/fitting/curve_fitter.h"
#include "geometry/fitting/fit_measure.h"
#include "geometry/fitting/sample_classify.h"
#include "geometry/fitting/sample_sequence.h"
#include "geometry/fitting/tangent_fitter.h"

namespace {

bool IsPlainSample(const SamplePoint& p) {
  return p.kind == kSamplePlain;
}

// Only a lineTolerance of 2 keeps the threshold of twice the jog length; other values replace it.
// Tolerance 0 gives 192 + 80 = 272 and a jog length 64 longer, 4 gives 232 - 80 = 152 and one 8
// shorter, and at 7 the result of 32 is raised to 42.
void AdjustRunThreshold(SampleFitContext& cx) {
  CurveFitParams& p = cx.params;
  int lt = p.lineTolerance;
  if (lt == 2) return;
  if (lt < 2) {
    cx.runThreshold = static_cast<int16_t>(192 + 40 * (2 - lt));
    p.jogLength = static_cast<int16_t>(p.jogLength + 32 * (2 - lt));
  } else {
    cx.runThreshold = static_cast<int16_t>(std::max(42, 232 - 40 * (lt - 2)));
    p.jogLength = static_cast<int16_t>(p.jogLength - 4 * (lt - 2));
  }
}

// Emits only the triple that starts at a; b's own triple comes from the next segment or from the
// last EmitTriple in EmitSegments.
void EmitStraight(SampleFitContext& cx, int a, int b) {
  const SamplePoint& pa = cx.at(a);
  EmitTriple(cx, VectorOf(pa), VectorOf(pa), VectorOf(cx.at(b)), pa.kind, pa.weight);
}

// A closed loop of two classified points along one line becomes a rectangle 8 wide around it.
bool EmitThinLoop(SampleFitContext& cx, int a, int b) {
  bool bulges = false;
  if (ChordDeviation(cx, a, b, cx.params.maxError, &bulges, true) > cx.params.maxError ||
      ChordDeviation(cx, b, a, cx.params.maxError, &bulges, true) > cx.params.maxError)
    return false;
  SampleVector A = VectorOf(cx.at(a)), B = VectorOf(cx.at(b));
  // (vx, vy) is the chord turned by 90 degrees, then scaled to length 4. From (0,0) to (100,0) the
  // offset is (0,4) and the corners are (0,4), (100,4), (100,-4) and (0,-4). Coincident points
  // give a zero offset.
  int32_t vx = -(int32_t{B.y} - A.y), vy = int32_t{B.x} - A.x;
  int32_t len = ExactLength(vx, vy);
  int16_t dx = len ? static_cast<int16_t>(vx * 4 / len) : 0;
  int16_t dy = len ? static_cast<int16_t>(vy * 4 / len) : 0;
  SampleVector corners[4] = {{static_cast<int16_t>(A.x + dx), static_cast<int16_t>(A.y + dy)},
                             {static_cast<int16_t>(B.x + dx), static_cast<int16_t>(B.y + dy)},
                             {static_cast<int16_t>(B.x - dx), static_cast<int16_t>(B.y - dy)},
                             {static_cast<int16_t>(A.x - dx), static_cast<int16_t>(A.y - dy)}};
  cx.closed = kSequenceOpen;  // the four corners go in as they come; the path is closed after
  for (int i = 0; i < 4; ++i)
    EmitTriple(cx, corners[i], corners[i], corners[(i + 1) % 4], kSampleCorner, 0);
  cx.sink->SetClosed(true);
  return true;
}

void EmitSegments(SampleFitContext& cx) {
  auto& pts = *cx.points;
  if (cx.closed == kSequenceOpen && cx.count > 0) {
    // The walk below runs between classified points, so an open sequence needs both ends
    // classified or the samples outside the outermost ones would be left out.
    if (IsPlainSample(pts[0])) pts[0].kind = kSampleCorner;
    if (IsPlainSample(pts[cx.count - 1])) pts[cx.count - 1].kind = kSampleCorner;
  }
  bool any = false;
  for (int i = 0; i + 1 < cx.count; ++i) any = any || !IsPlainSample(pts[i]);
  if (!any) return;
  int first = FirstClassified(cx);
  cx.nextIn = {static_cast<int32_t>(pts[first].x) * 65536, static_cast<int32_t>(pts[first].y) * 65536,
               0, kFitPointStraight, 0};
  if (cx.closed != kSequenceOpen) {
    int second = NextClassified(cx, first);
    if (second != first && NextClassified(cx, second) == first && EmitThinLoop(cx, first, second))
      return;
  }
  int a = first;
  for (int guard = 0; guard < cx.count + 1; ++guard) {
    int b = NextClassified(cx, a);
    if (b == a) break;
    if (SampleNext(cx, a) == b && KindBits(pts[a].kind) <= 1 && KindBits(pts[b].kind) <= 1)
      EmitStraight(cx, a, b);
    else
      FitSampleSpan(cx, a, b);
    a = b;
    if (a == first || (cx.closed == kSequenceOpen && a == cx.count - 1)) break;
  }
  CompleteDeferredSegment(cx);
  if (cx.closed != kSequenceOpen) cx.tripleCount = -1;
  SampleVector last = VectorOf(pts[a]);
  EmitTriple(cx, last, last, last, pts[a].kind, pts[a].weight);
}

}  // namespace

bool FitSampleSegment(SampleFitContext& cx, int a, int b, int16_t* split) {
  return cx.params.tangentFit ? FitSegmentWithTangents(cx, a, b, split)
                              : FitCurveSegment(cx, a, b, split);
}

void FitSampleSpan(SampleFitContext& cx, int a, int b) {
  // Long stretches are halved first: recursion fits the left half and the loop carries on with the
  // right, so segments come out in order from a to b. A maxSpan of 0 or less turns this off.
  while (SampleSpan(cx, a, b) > cx.params.maxSpan && cx.params.maxSpan > 0) {
    int m = SampleMid(cx, a, b);
    cx.at(m).kind = kSampleSplit;
    FitSampleSpan(cx, a, m);
    a = m;
  }
  int16_t s = 0;
  for (int guard = 0; guard < cx.count && !FitSampleSegment(cx, a, b, &s); ++guard) {
    // The split must lie strictly between the ends. With a = 3 and b = 5, a split at 5 moves to 4;
    // with b = 4 it moves to 3, then back to 4, and the loop ends because no sample is left to
    // split at.
    if (s == b) s = SamplePrev(cx, s);
    if (s == a) s = SampleNext(cx, s);
    if (s == b) break;
    cx.at(s).kind = kSampleSplit;
    FitSampleSpan(cx, a, s);
    a = s;
  }
}

void FitSamples(const CurveFitParams& params, std::vector<SamplePoint>& points, int mode,
                bool* weighted, int16_t unit, int16_t count, FitTripleSink& sink) {
  if (weighted) *weighted = false;
  count = static_cast<int16_t>(std::min<size_t>(static_cast<size_t>(std::max<int16_t>(count, 0)), points.size()));
  points.resize(static_cast<size_t>(count));
  SampleFitContext cx;
  cx.params = params;
  cx.points = &points;
  cx.sink = &sink;
  cx.count = count;
  cx.unit = unit;
  cx.mode = mode;
  if (count < 2) return;
  // 1. Parameters, limits and the first incoming control.
  const int16_t savedMerge = cx.params.mergeDistance;
  // The merging steps work with 16 when tangentFit is off; the caller's value returns just before
  // AutotraceCleanup.
  if (!cx.params.tangentFit) cx.params.mergeDistance = 16;
  cx.hardLimit = static_cast<int16_t>(cx.params.maxError * (cx.params.strictErrorLimit == 1 ? 2 : 4));
  cx.runThreshold = static_cast<int16_t>(cx.params.jogLength * 2);
  // 2. Pen weights.
  if (mode == kFitModePen)
    cx.weighted = std::any_of(points.begin(), points.end(), [](const SamplePoint& p) { return p.weight > 0; });
  // Turning tangentFit on here also skips FindStraightRuns and AutotraceCleanup further down,
  // which run only without it.
  if (cx.weighted) {
    cx.params.mergeDistance = static_cast<int16_t>(cx.params.mergeDistance * 2);
    cx.params.cornerAngle = static_cast<int16_t>(cx.params.cornerAngle + 10);
    cx.params.smoothConnectors = 0;
    cx.params.tangentFit = 1;
  }
  // 3. Closing and tail trimming.
  if (!cx.weighted && PointDistance(points[0], points[count - 1]) < cx.params.closeDistance)
    cx.closed = kSequenceClosed;
  // TrimWeightTail lowers only cx.count, so the vector is cut to match it.
  if (cx.weighted) {
    TrimWeightTail(cx);
    points.resize(static_cast<size_t>(cx.count));
  }
  // 4, 5. Weight extremes; spread corner runs.
  if (cx.weighted) MarkWeightExtremes(cx);
  if (cx.params.tangentFit) SpreadCornerRuns(cx);
  // 6. Straight-run threshold and jog length follow the line tolerance.
  AdjustRunThreshold(cx);
  // 7-9. Corners, extremes, the repeated closing point.
  ClassifyCorners(cx);
  if (cx.params.findExtrema) InsertExtremes(cx);
  // The repeat of the first point has to last until InsertExtremes is done, because its scans find
  // the point before the first at index count - 2.
  if (cx.closed != kSequenceOpen && cx.count > 1) {
    points.erase(points.begin() + cx.count - 1);
    --cx.count;
  }
  // 10-13. Straight runs, collinear points and axes, close points, connectors.
  if (!cx.params.tangentFit) FindStraightRuns(cx);
  if (!cx.weighted) {
    for (int pass = 0; pass < 4; ++pass) {
      bool changed = RemoveCollinear(cx);
      // SnapToAxes stands on the left of the || so that it runs even when RemoveCollinear has
      // already changed something.
      changed = SnapToAxes(cx) || changed;
      if (!changed) break;
    }
  }
  if (cx.count > 2) MergeClosePoints(cx);
  if (cx.params.smoothConnectors) SmoothConnectors(cx);
  // 14. The pixel clean-up of traced outlines.
  if (!cx.params.tangentFit) {
    cx.params.mergeDistance = savedMerge;
    AutotraceCleanup(cx);
  }
  // 16. Plain points carry their tangent direction for the pen-angle rules.
  if (!cx.params.findExtrema && cx.params.tangentFit) {
    for (int i = 0; i + 1 < cx.count; ++i) {
      if (!IsPlainSample(points[i])) continue;
      SampleVector f = ForwardTangent(cx, i), b = BackwardTangent(cx, i);
      points[i].angle = static_cast<uint8_t>(FoldDegrees90(DirectionDegrees(f.x + b.x, f.y + b.y)));
    }
  }
  // 17. Emission.
  points.resize(static_cast<size_t>(cx.count));
  EmitSegments(cx);
  if (weighted) *weighted = cx.weighted && cx.tripleCount != 0;
}
