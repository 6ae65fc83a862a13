#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/engine/bez_cleanup.h"
#include "geometry/engine/bez_contour.h"
#include "geometry/engine/bez_curve.h"
#include "geometry/engine/bez_path.h"
#include "geometry/engine/fit_context.h"
#include "geometry/engine/fit_span.h"
#include "tests/geometry/engine_test_support.h"

namespace {

constexpr double kPi = std::numbers::pi;

double AngleLimit(double degrees) {
  return 2.0 * std::sin(degrees * kPi / 360.0);
}

// A context holding the given records (flags as given), open unless told.
struct Records {
  FitContext ctx;
  explicit Records(const std::vector<FitPoint>& records, bool closed = false) {
    FitAllocPoints(&ctx, static_cast<int32_t>(records.size()) + 1);
    for (const FitPoint& r : records) FitAddPoint(&ctx, r.x, r.y, r.flags);
    ctx.closed = closed ? 1 : 0;
  }
  ~Records() { FitFreePoints(); }
};

// Points of the arc of radius r about the origin from angle a0 to a1 (degrees), n + 1 records;
// the ends corners, the rest smooth.
std::vector<FitPoint> ArcRecords(double r, double a0, double a1, int n) {
  std::vector<FitPoint> out;
  for (int i = 0; i <= n; ++i) {
    const double a = (a0 + (a1 - a0) * i / n) * kPi / 180.0;
    const int32_t flags = (i == 0 || i == n) ? kFitCorner : kFitSmooth;
    out.push_back({r * std::cos(a), r * std::sin(a), 0.0, flags});
  }
  return out;
}

// Two lines meeting at p = (0, 0): the first arrives from the left, the second leaves bent by
// `turn` degrees. Answers the junction's flags.
int32_t JunctionFlags(double turn, double limit, double len1, double len2, double tolerance) {
  Records r({{0, 0, 0, 0}});
  r.ctx.angle_limit = AngleLimit(limit);
  r.ctx.tolerance = tolerance;
  const double a = turn * kPi / 180.0;
  FitClassifyPoint(&r.ctx, 0, {-len1, 0}, {len2 * std::cos(a), len2 * std::sin(a)}, kFitKindLine,
                   kFitKindLine);
  return r.ctx.points[0].flags;
}

TEST(FitClassify, JunctionsByAngleLengthAndKind) {
  EngineCleanup cleanup;
  EXPECT_EQ(JunctionFlags(10, 20, 50, 50, 1), kFitSmooth | kFitKey);
  EXPECT_EQ(JunctionFlags(30, 20, 50, 50, 1), kFitCorner | kFitKey);
  EXPECT_EQ(JunctionFlags(30, 20, 0.5, 0.5, 1), kFitSmooth | kFitKey);  // both below tolerance
  EXPECT_EQ(JunctionFlags(5, 20, 100, 10, 1), kFitTangent | kFitKey);   // lengths differ > 4×
  // A control point on the junction: a corner without the key mark.
  EXPECT_EQ(JunctionFlags(30, 20, 0.001, 50, 1), kFitCorner);
  // Straight through along x: the tangent is horizontal.
  EXPECT_EQ(JunctionFlags(0, 20, 50, 50, 1), kFitSmooth | kFitHorizontal | kFitKey);
}

TEST(FitClassify, LineFollowedTangentiallyByAShortHandleIsATangentPoint) {
  EngineCleanup cleanup;
  Records r({{0, 0, 0, 0}});
  r.ctx.angle_limit = AngleLimit(20);
  r.ctx.tolerance = 1;
  FitClassifyPoint(&r.ctx, 0, {-100, 0}, {10, 0}, kFitKindLine, kFitKindCurve);
  EXPECT_EQ(r.ctx.points[0].flags, kFitTangent | kFitKey);
}

TEST(FitSample, ClosedSquareDropsItsDuplicateAndOpenChainEndsAreCorners) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  AddSquare(p, 0, 0, 10, true);
  FitContext ctx;
  ctx.angle_limit = AngleLimit(20);
  FitSetTolerance(&ctx, p->first->bounds, 0.1);
  FitAllocPoints(&ctx, 20);
  FitSampleContour(&ctx, p->first->first, p->first->segment_count, false);
  EXPECT_EQ(ctx.closed, 1);
  EXPECT_EQ(ctx.count, 12);  // 4 corners and two thirds on each side
  EXPECT_EQ(ctx.points[0].flags, kFitCorner | kFitKey);
  FitFreePoints();

  BezPath* open = BezPathNew();
  BezPathMoveTo(open, 0, 0);
  BezPathLineTo(open, 10, 0);
  BezPathLineTo(open, 20, 0.5);
  FitContext chain;
  chain.angle_limit = AngleLimit(20);
  FitSetTolerance(&chain, open->first->bounds, 0.1);
  FitAllocPoints(&chain, 20);
  FitSampleContour(&chain, open->first->first, open->first->segment_count, false);
  EXPECT_EQ(chain.closed, 0);
  EXPECT_EQ(chain.points[0].flags, kFitCorner);
  EXPECT_EQ(chain.points[chain.count - 1].flags, kFitCorner);
  FitFreePoints();
}

TEST(FitBuffer, LimitIsOneMebibyteOf28ByteRecords) {
  EngineCleanup cleanup;
  EXPECT_EQ(kFitMaxRecords, 37449);
  FitContext ctx;
  FitAllocPoints(&ctx, 37449);
  EXPECT_EQ(ctx.capacity, 37449);
  FitAllocPoints(&ctx, 37450);
  EXPECT_EQ(ctx.capacity, 0);
  EXPECT_EQ(ctx.points, nullptr);
  // Without a buffer the first record is stored at index 0, never before it.
  EXPECT_EQ(FitAddPoint(&ctx, 1, 2, kFitCorner), 0);
  EXPECT_EQ(ctx.points[0].x, 1);
  EXPECT_EQ(ctx.count, 1);
  // Growing past the limit fails with 8202 and keeps every record stored so far.
  FitAllocPoints(&ctx, 37449);
  for (int i = 0; i < 37449; ++i) FitAddPoint(&ctx, i, 0, 0);
  EXPECT_EQ(FailureCodeOf([&] { FitAddPoint(&ctx, -1, -1, 0); }), kBezErrTooComplex);
  EXPECT_EQ(ctx.count, 37449);
  EXPECT_EQ(ctx.points[37448].x, 37448);
  FitFreePoints();
}

TEST(FitChord, CoincidentRecordsAreSpacedEvenly) {
  EngineCleanup cleanup;
  Records r({{5, 5, 0, kFitCorner}, {5, 5, 0, 0}, {5, 5, 0, 0}, {5, 5, 0, kFitCorner}});
  EXPECT_EQ(FitChordParameters(&r.ctx, 0, 3), 0.0);
  EXPECT_DOUBLE_EQ(r.ctx.points[1].t, 1.0 / 3.0);
  EXPECT_DOUBLE_EQ(r.ctx.points[3].t, 1.0);
}

TEST(FitSpan, QuarterCircleOfRadius100IsOneCurveWithinTolerance1) {
  EngineCleanup cleanup;
  Records r(ArcRecords(100, 90, 0, 16));
  r.ctx.tolerance = 1;
  r.ctx.size_limit = 1000;
  r.ctx.output = BezPathNew();
  FitContourSpans(&r.ctx, true);
  EXPECT_EQ(DrawnSegmentCount(r.ctx.output), 1);
  EXPECT_EQ(r.ctx.split_count, 0);
  EXPECT_LE(MaxDistanceFromCircle(r.ctx.output, {0, 0}, 100), 1.0);
}

TEST(FitSpan, ShortSpansBetweenCornersGiveLinesOrTheElevatedQuadratic) {
  EngineCleanup cleanup;
  {
    Records r({{0, 0, 0, kFitCorner}, {10, 0, 0, kFitCorner}});
    r.ctx.tolerance = 0.1;
    BezCurve k;
    r.ctx.start_tangent = {1, 0};
    r.ctx.end_tangent = {-1, 0};
    FitTwoPointCurve(&r.ctx, 0, 1, &k);
    EXPECT_EQ(k.p1, (BezPoint{10, 0}));
    EXPECT_EQ(k.p2, (BezPoint{10, 0}));
  }
  {
    Records straight({{0, 0, 0, kFitCorner}, {5, 0.01, 0, kFitSmooth}, {10, 0, 0, kFitCorner}});
    straight.ctx.tolerance = 0.1;
    straight.ctx.output = BezPathNew();
    FitContourSpans(&straight.ctx, true);
    EXPECT_EQ(WalkText(straight.ctx.output), "M 0 0 L 10 0");
  }
  Records bump({{0, 0, 0, kFitCorner}, {5, 4, 0, kFitSmooth}, {10, 0, 0, kFitCorner}});
  bump.ctx.tolerance = 0.1;
  BezCurve k;
  FitThreePointCurve(&bump.ctx, 0, 1, 2, &k);
  // The quadratic's control lies at (5, 8): its peak, at t = 1/2, is the middle record.
  EXPECT_DOUBLE_EQ(k.p1.y, 16.0 / 3.0);
  EXPECT_DOUBLE_EQ(k.p2.y, 16.0 / 3.0);
  EXPECT_NEAR(0.75 * k.p1.y, 4.0, 1e-6);
}

TEST(FitSpan, LongSpanIsSplitAtItsMiddleFirst) {
  EngineCleanup cleanup;
  std::vector<FitPoint> records;
  for (int i = 0; i < 1500; ++i) {
    records.push_back({static_cast<double>(i), 0, 0, i == 0 || i == 1499 ? kFitCorner : kFitSmooth});
  }
  records[750].flags |= kFitKey;
  Records r(records);
  r.ctx.tolerance = 0.5;
  r.ctx.size_limit = 10000;
  r.ctx.curve_count = 1;
  r.ctx.output = BezPathNew();
  FitContourSpans(&r.ctx, true);
  ASSERT_GE(DrawnSegmentCount(r.ctx.output), 2);
  EXPECT_EQ(r.ctx.output->first->first->next->end.x, 750);
  EXPECT_EQ(r.ctx.split_count, 0);  // splitting a long span is not a failed fit
}

TEST(FitSpan, ClosedLoopOfOneRecordEndsWithoutFitting) {
  EngineCleanup cleanup;
  Records r({{3, 4, 0, kFitSmooth}}, true);
  r.ctx.output = BezPathNew();
  EXPECT_FALSE(FitContourSpans(&r.ctx, true));
  EXPECT_EQ(r.ctx.output->contour_count, 0);
}

TEST(BezInsertExtrema, SplitsOnlyAtInteriorExtrema) {
  EngineCleanup cleanup;
  const double k = 0.5522847498 * 100;
  BezPath* quarter = BezPathNew();
  BezPathMoveTo(quarter, 0, 100);
  BezPathCurveTo(quarter, k, 100, 100, k, 100, 0);
  EXPECT_FALSE(BezPathInsertExtrema(quarter, true, true));
  EXPECT_EQ(quarter->first->segment_count, 2);

  BezPath* half = BezPathNew();
  BezPathMoveTo(half, -100, 0);
  BezPathCurveTo(half, -100, 4.0 / 3.0 * 100, 100, 4.0 / 3.0 * 100, 100, 0);
  EXPECT_TRUE(BezPathInsertExtrema(half, true, true));
  ASSERT_EQ(half->first->segment_count, 3);
  EXPECT_NEAR(half->first->first->next->end.x, 0, 1e-9);
  EXPECT_NEAR(half->first->first->next->end.y, 100, 1e-9);

  // Both switches off: nothing happens and the path is not even looked at.
  EXPECT_EQ(FailureCodeOf([] { EXPECT_FALSE(BezPathInsertExtrema(nullptr, false, false)); }), 0);
  EXPECT_EQ(FailureCodeOf([] { BezPathInsertExtrema(nullptr, true, false); }), kBezErrBadPath);
}

TEST(BezRefit, PolygonOfACircleBecomesAFewCurvesWithinTolerance) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  std::vector<BezPoint> points;
  for (int i = 0; i < 50; ++i) {
    const double a = -2 * kPi * i / 50;
    points.push_back({100 * std::sin(a), 100 * std::cos(a)});
  }
  AddPolygon(p, points);
  BezPathMoveTo(p, 500, 500);  // a contour of only its start point
  BezPath* r = BezPathRefit(p, 1.0, 20, 16, false, false);
  ASSERT_EQ(r->contour_count, 1);
  EXPECT_LE(DrawnSegmentCount(r), 8);
  EXPECT_TRUE(BezContourIsClosed(r->first));
  // Chords of 50 sides stray up to 0.2 from the circle; the fit adds at most its tolerance.
  EXPECT_LE(MaxDistanceFromCircle(r, {0, 0}, 100), 1.2);
}

TEST(BezSimplify, SquareKeepsItsFourLines) {
  EngineCleanup cleanup;
  BezPath* p = BezPathNew();
  AddSquare(p, 0, 0, 100, true);
  for (bool all : {false, true}) {
    BezPath* r = BezPathSimplify(p, true, true, all);
    ASSERT_EQ(r->contour_count, 1);
    EXPECT_EQ(WalkText(r), "M 0 0 L 0 100 L 100 100 L 100 0 L 0 0 Z");
  }
}

TEST(BezSimplify, LevelTableAndCleanUpDivisors) {
  EXPECT_EQ(kBezSimplifyLevels[0].fraction, 0.01);
  EXPECT_EQ(kBezSimplifyLevels[0].angle, 30);
  EXPECT_EQ(kBezSimplifyLevels[0].samples, 16);
  EXPECT_EQ(kBezSimplifyLevels[4].fraction, 0.2);
  EXPECT_EQ(kBezSimplifyLevels[4].angle, 60);
  EXPECT_EQ(kBezSimplifyLevels[4].samples, 8);
  EXPECT_EQ(kBezCleanUpDivisors[0], 1000);
  EXPECT_EQ(kBezCleanUpDivisors[3], 200);
}

TEST(BezJoinPairs, TwoHalvesOfOneCubicBecomeThatCubic) {
  EngineCleanup cleanup;
  const BezCurve whole{{0, 0}, {20, 60}, {80, 60}, {100, 0}};
  BezCurve left;
  BezCurve right;
  BezierSplitDouble(0.5, whole, &left, &right);
  BezPath* p = BezPathNew();
  BezPathMoveTo(p, 0, 0);
  BezPathCurveTo(p, left.p1.x, left.p1.y, left.p2.x, left.p2.y, left.p3.x, left.p3.y);
  BezPathCurveTo(p, right.p1.x, right.p1.y, right.p2.x, right.p2.y, right.p3.x, right.p3.y);
  BezPath* three = BezPathNew();
  AddPolygon(three, {{0, 0}, {10, 0}, {10, 10}});
  const std::string before = WalkText(three);
  BezPathJoinPairs(p);
  BezPathJoinPairs(three);
  ASSERT_EQ(p->first->segment_count, 2);
  const BezSegment* s = p->first->first->next;
  EXPECT_NEAR(s->c1.x, 20, 0.5);
  EXPECT_NEAR(s->c1.y, 60, 0.5);
  EXPECT_NEAR(s->c2.x, 80, 0.5);
  EXPECT_NEAR(s->c2.y, 60, 0.5);
  EXPECT_EQ(s->end, (BezPoint{100, 0}));
  EXPECT_EQ(WalkText(three), before);
}

// Appends the arc of radius r about the origin from angle a0 to a1 (degrees) as one cubic.
void ArcTo(BezPath* p, double r, double a0, double a1) {
  const double t0 = a0 * kPi / 180.0;
  const double t1 = a1 * kPi / 180.0;
  const double k = 4.0 / 3.0 * std::tan((t1 - t0) / 4.0) * r;
  BezPathCurveTo(p, r * std::cos(t0) - k * std::sin(t0), r * std::sin(t0) + k * std::cos(t0),
                 r * std::cos(t1) + k * std::sin(t1), r * std::sin(t1) - k * std::cos(t1),
                 r * std::cos(t1), r * std::sin(t1));
}

TEST(BezMergeSmooth, VerticalTangentIsKeptOnlyWhenAsked) {
  EngineCleanup cleanup;
  for (bool keep : {true, false}) {
    // Two 45-degree arcs meeting at (100, 0), where the tangent is vertical.
    BezPath* q = BezPathNew();
    BezPathMoveTo(q, 100 * std::cos(kPi / 4), 100 * std::sin(kPi / 4));
    ArcTo(q, 100, 45, 0);
    ArcTo(q, 100, 0, -45);
    BezPathForAllNodes(q, 5.0, keep);
    EXPECT_EQ(q->first->segment_count, keep ? 3 : 2) << "keep extrema " << keep;
    if (!keep) {
      EXPECT_LE(MaxDistanceFromCircle(q, {0, 0}, 100), 0.2);
    }
  }
}

// Points along every segment of the path, `per` to a segment.
std::vector<BezPoint> Samples(BezPath* path, int per) {
  std::vector<BezPoint> out;
  for (BezContour* c = path->first; c != nullptr; c = c->next) {
    BezPoint previous = c->first->end;
    out.push_back(previous);
    for (BezSegment* s = c->first->next; s != nullptr; previous = s->end, s = s->next) {
      const BezCurve k{previous, s->c1, s->c2, s->end};
      for (int i = 1; i <= per; ++i)
        out.push_back(BezCurvePointAt(k, static_cast<double>(i) / per));
    }
  }
  return out;
}

// The largest distance from a point of a to the polyline through b's points.
double Straying(const std::vector<BezPoint>& a, const std::vector<BezPoint>& b) {
  double worst = 0.0;
  for (const BezPoint& p : a) {
    double best = 1e100;
    for (size_t i = 0; i + 1 < b.size(); ++i) {
      const double dx = b[i + 1].x - b[i].x;
      const double dy = b[i + 1].y - b[i].y;
      const double len = dx * dx + dy * dy;
      const double t =
          len == 0 ? 0.0 : std::clamp(((p.x - b[i].x) * dx + (p.y - b[i].y) * dy) / len, 0.0, 1.0);
      best = std::min(best, std::hypot(p.x - b[i].x - t * dx, p.y - b[i].y - t * dy));
    }
    worst = std::max(worst, best);
  }
  return worst;
}

// An open chain of n cubics joined smoothly (each junction's handles on one line), with
// random turns and handle lengths: the kind of run the smoothing after offsetting meets.
void SmoothChain(BezPath* p, unsigned seed, int n) {
  unsigned state = seed * 2654435761u + 1u;
  auto next = [&] {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) / 16777216.0;
  };
  BezPoint at{0, 0};
  double heading = next() * 2 * kPi;
  BezPathMoveTo(p, at.x, at.y);
  for (int i = 0; i < n; ++i) {
    const double length = 50 + 300 * next();
    const double turn = (next() - 0.5) * 2.6;  // up to about 75 degrees either way
    const double out_dir = heading + turn;
    const BezPoint end{at.x + length * std::cos(heading + turn / 2),
                       at.y + length * std::sin(heading + turn / 2)};
    const double h1 = length * (0.1 + 0.5 * next());
    const double h2 = length * (0.1 + 0.5 * next());
    BezPathCurveTo(p, at.x + h1 * std::cos(heading), at.y + h1 * std::sin(heading),
                   end.x - h2 * std::cos(out_dir), end.y - h2 * std::sin(out_dir), end.x, end.y);
    at = end;
    heading = out_dir;
  }
}

// Merged runs stay within the tolerance of the chain they replace, both ways.
TEST(BezMergeSmooth, MergedRunsStayWithinTheirTolerance) {
  EngineCleanup cleanup;
  int merged = 0;
  for (unsigned seed = 1; seed <= 300; ++seed) {
    BezPath* p = BezPathNew();
    SmoothChain(p, seed, 5);
    const std::vector<BezPoint> before = Samples(p, 64);
    const double tol = 2.0;
    const int32_t segments = p->first->segment_count;
    BezPathForAllNodes(p, tol, false);
    if (p->first->segment_count == segments) continue;
    ++merged;
    const std::vector<BezPoint> after = Samples(p, 64);
    const double away = std::max(Straying(after, before), Straying(before, after));
    EXPECT_LE(away, tol * 1.05) << "seed " << seed;
  }
  EXPECT_GT(merged, 50);  // the check keeps runs, but not every run
}

// Refitted contours stay within the tolerance of the source everywhere, not only at the
// samples the fit measures (checking at the samples and halfway between them leaves a few
// percent where the source bends sharply).
TEST(BezRefit, RefitStaysWithinTheToleranceBetweenSamples) {
  EngineCleanup cleanup;
  for (unsigned seed = 1; seed <= 100; ++seed) {
    for (double tol : {0.5, 2.0}) {
      BezPath* p = BezPathNew();
      SmoothChain(p, seed, 6);
      BezPath* r = BezPathRefit(p, tol, 20, 16, false, false);
      const std::vector<BezPoint> before = Samples(p, 64);
      const std::vector<BezPoint> after = Samples(r, 64);
      const double away = std::max(Straying(after, before), Straying(before, after));
      EXPECT_LE(away, tol * 1.1) << "seed " << seed << ", tolerance " << tol;
    }
  }
}

}  // namespace
