#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "geometry/fitting/autotrace_cleanup.h"
#include "geometry/fitting/fit_pipeline.h"
#include "geometry/fitting/sample_classify.h"
#include "geometry/fitting/sample_sequence.h"
#include "tests/geometry/sample_fit_support.h"

namespace fit_pipeline_test {

CurveFitParams Params() {
  CurveFitParams p;
  p.maxError = 16;
  p.lineTolerance = 2;
  p.minLineLength = 2;
  p.snapOffset = 2;
  p.closeDistance = 40;
  p.tangentReach = 48;
  p.tangentPoints = 5;
  p.cornerAngle = 75;
  p.mergeDistance = 16;
  p.maxSpan = 1000;
  p.jogLength = 12;
  p.handleShrinkShift = 1;
  p.tangentFit = 1;
  return p;
}

std::vector<SamplePoint> Arc(int n, int r) {
  std::vector<SamplePoint> v;
  for (int i = 0; i < n; ++i) {
    double t = 3.0 * i / n;
    v.push_back(Sample(static_cast<int>(r * std::cos(t)), static_cast<int>(r * std::sin(t))));
  }
  return v;
}

TEST(FitPipeline, CloseDistanceDecidesWhetherTheSequenceCloses) {
  struct Case { int gap; bool closed; };
  for (const Case& c : {Case{39, true}, Case{40, false}, Case{10, true}}) {
    std::vector<SamplePoint> v;
    for (int i = 0; i <= 100; ++i) v.push_back(Sample(i * 8, (i * (100 - i)) / 4));
    v.push_back(Sample(0, c.gap));  // the way back, ending gap away from the start
    RecordingSink sink;
    FitSamples(Params(), v, kFitModePen, nullptr, 8, static_cast<int16_t>(v.size()), sink);
    EXPECT_EQ(sink.closed, c.closed) << c.gap;
  }
}

TEST(FitPipeline, LongStretchesAreHalvedBeforeFitting) {
  CurveFitParams p = Params();
  p.maxSpan = 40;
  std::vector<SamplePoint> v;
  for (int i = 0; i <= 200; ++i) v.push_back(Sample(i * 4, 0));
  SampleFixture f(v, false, p);
  f.cx.hardLimit = 64;
  f.cx.nextIn = {0, 0, 0, kFitPointStraight};
  f.points[0].kind = kSampleCorner;
  f.points[200].kind = kSampleCorner;
  FitSampleSpan(f.cx, 0, 200);
  // 200 points split into parts of at most 40: the halves at 100, then 50/150, then 25/75/...
  int splits = 0;
  for (const SamplePoint& s : f.points) splits += s.kind == kSampleSplit;
  EXPECT_GE(splits, 4);
  for (int i = 0, last = 0; i <= 200; ++i)
    if (f.points[i].kind != kSamplePlain) {
      EXPECT_LE(i - last, 40);
      last = i;
    }
}

TEST(FitPipeline, ThinClosedLoopBecomesARectangleAroundItsChord) {
  CurveFitParams p = Params();
  p.tangentFit = 0;
  p.findExtrema = 0;
  std::vector<SamplePoint> v;
  for (int i = 0; i <= 50; ++i) v.push_back(Sample(i * 8, 0));
  for (int i = 49; i >= 0; --i) v.push_back(Sample(i * 8, 1));
  RecordingSink sink;
  FitSamples(p, v, kFitModeAutotrace, nullptr, 8, static_cast<int16_t>(v.size()), sink);
  ASSERT_EQ(sink.triples.size(), 4u);
  EXPECT_TRUE(sink.closed);
  for (const FitTriple& t : sink.triples) {
    EXPECT_EQ(std::abs(t.on.y / 65536) % 4, 0);  // 4 units either side of the chord
    EXPECT_EQ(t.on.flags, 8);
  }
}

TEST(FitPipeline, OpenSequenceKeepsItsEndsAndFewPointsGiveNothing) {
  auto v = Arc(200, 800);
  SamplePoint first = v.front(), last = v.back();
  RecordingSink sink;
  FitSamples(Params(), v, kFitModePen, nullptr, 8, static_cast<int16_t>(v.size()), sink);
  ASSERT_GE(sink.triples.size(), 2u);
  EXPECT_FALSE(sink.closed);
  EXPECT_EQ(sink.triples.front().on.x, first.x * 65536);
  EXPECT_EQ(sink.triples.back().on.y, last.y * 65536);
  std::vector<SamplePoint> one = {Sample(3, 3)};
  RecordingSink none;
  FitSamples(Params(), one, kFitModePen, nullptr, 8, 1, none);
  EXPECT_TRUE(none.triples.empty());
}

TEST(FitPipeline, TwoCornersWithinTwiceTheUnitKeepTheLaterOne) {
  CurveFitParams p = Params();
  std::vector<SamplePoint> v = {Sample(0, 0), Sample(40, 0), Sample(80, 0), Sample(80, 40),
                                Sample(81, 41), Sample(81, 80), Sample(81, 120)};
  v[3].kind = kSampleCorner;
  v[4].kind = kSampleCorner;
  SampleFixture f(v, false, p);
  f.cx.unit = 8;
  f.cx.params.tangentFit = 0;
  ClassifyCorners(f.cx);
  EXPECT_NE(f.points[3].kind, kSampleCorner);
  EXPECT_LT(f.points[3].angle, p.cornerAngle);
}

// The slanted arm of an x as a traced boundary walks it: clockwise from the left end of its flat
// top (the walk's start, repeated at the end), down a slant to the right end of its flat
// bottom, along the bottom and up the other slant. The top begins at a sharp corner and ends
// in a turn of 45 degrees, the bottom the same way round; mirrored, each flat run ends at its
// sharp corner instead, and the walk starts at the top's soft end.
std::vector<SamplePoint> SlantedArm(bool mirrored) {
  std::vector<SamplePoint> v;
  auto add = [&](int x, int y) { v.push_back(Sample(mirrored ? -x : x, y)); };
  for (int k = 0; k <= 10; ++k) add(4 * k, 100);
  for (int k = 1; k <= 25; ++k) add(40 + 4 * k, 100 - 4 * k);
  for (int k = 1; k <= 10; ++k) add(140 - 4 * k, 0);
  for (int k = 1; k <= 25; ++k) add(100 - 4 * k, 4 * k);
  if (mirrored) {
    // Walked clockwise from the left end of the top row.
    std::reverse(v.begin(), v.end());
    std::rotate(v.begin(), v.begin() + 60, v.end() - 1);
    v.back() = v.front();
  }
  for (size_t i = 0; i + 1 < v.size(); ++i) {
    SamplePoint& p = v[i];
    if ((p.x == 0 && p.y == 100) || (std::abs(p.x) == 140 && p.y == 0)) p.kind = kSampleCorner;
  }
  return v;
}

TEST(FitPipeline, FlatRunsBesideOneSharpCornerBecomeLinesEitherWayRound) {
  for (bool mirrored : {false, true}) {
    CurveFitParams p = Params();
    p.tangentFit = 0;
    p.smoothConnectors = 0;
    std::vector<SamplePoint> arm = SlantedArm(mirrored);
    ASSERT_EQ(arm.front().x, mirrored ? -40 : 0);
    ASSERT_EQ(arm.front().y, 100);
    SampleFixture f(arm, true, p);
    f.cx.unit = 1;
    InsertExtremes(f.cx);
    // Each flat run keeps only its two ends, both corners (the walk's first point among them).
    for (int y : {100, 0}) {
      std::vector<SamplePoint> run;
      for (int i = 0; i + 1 < f.cx.count; ++i) {
        if (f.points[size_t(i)].y == y) run.push_back(f.points[size_t(i)]);
      }
      ASSERT_EQ(run.size(), 2u) << "mirrored " << mirrored << " y " << y;
      for (const SamplePoint& end : run) EXPECT_EQ(end.kind, kSampleCorner) << "mirrored " << mirrored << " y " << y;
    }
  }
  // The boundary reaching the top row one point right of its first point and running back to it
  // (a pixel jutting out at the top left): the top run still begins at the first point.
  CurveFitParams p = Params();
  p.tangentFit = 0;
  p.smoothConnectors = 0;
  std::vector<SamplePoint> jut = SlantedArm(false);
  jut.insert(jut.end() - 1, Sample(4, 100));
  SampleFixture f(jut, true, p);
  f.cx.unit = 1;
  InsertExtremes(f.cx);
  EXPECT_EQ(f.points[0].kind, kSampleCorner);
  EXPECT_EQ(f.points[1].x, 40);
  EXPECT_EQ(f.points[1].y, 100);
  EXPECT_EQ(f.points[1].kind, kSampleCorner);
}

// A closed contour with two horizontal bars, left to right, at the given heights.
std::vector<SamplePoint> TwoBars(int y1, int y2) {
  std::vector<SamplePoint> v = {Sample(0, y1, kSampleCorner),   Sample(50, y1),  Sample(100, y1, kSampleCorner),
                                Sample(150, 800, kSampleCorner), Sample(200, y2, kSampleCorner),
                                Sample(250, y2),                 Sample(300, y2, kSampleCorner),
                                Sample(300, -400, kSampleCorner), Sample(0, -400, kSampleCorner)};
  return v;
}

TEST(AutotraceCleanup, LineBalancingGivesNearBarsOneHeight) {
  struct Case { int y1; int y2; int left; int innerLeft; int innerRight; int right; };
  for (const Case& c : {Case{500, 504, 502, 502, 502, 502}, Case{500, 506, 500, 503, 503, 506}}) {
    CurveFitParams p;
    p.penAngle = 10;
    SampleFixture f(TwoBars(c.y1, c.y2), true, p);
    BalanceLines(f.cx);
    EXPECT_EQ(f.points[0].y, c.left) << c.y1 << "/" << c.y2;
    EXPECT_EQ(f.points[2].y, c.innerLeft) << c.y1 << "/" << c.y2;
    EXPECT_EQ(f.points[4].y, c.innerRight) << c.y1 << "/" << c.y2;
    EXPECT_EQ(f.points[6].y, c.right) << c.y1 << "/" << c.y2;
  }
  // Tolerance 0 switches the pass off.
  SampleFixture off(TwoBars(500, 504), true, CurveFitParams{});
  AutotraceCleanup(off.cx);
  EXPECT_EQ(off.points[0].y, 500);
}

TEST(AutotraceCleanup, ClosePairsMergeAndDiagonalsOnlyInTheFirstRule) {
  struct Case { int dx; int dy; bool second; bool merged; };
  for (const Case& c : {Case{10, 0, false, true}, Case{10, 0, true, true}, Case{6, 6, false, true},
                        Case{6, 6, true, false}, Case{30, 0, false, false}}) {
    CurveFitParams p;
    p.mergeDistance = 16;
    std::vector<SamplePoint> v = {Sample(0, 0, kSampleCorner), Sample(200, 0), Sample(400, 0, kSampleCorner),
                                  Sample(400, 200, kSampleCorner), Sample(400 + c.dx, 200 + c.dy),
                                  Sample(400 + c.dx, 200 + c.dy, kSampleCorner), Sample(0, 300),
                                  Sample(0, 200, kSampleCorner)};
    v[4] = Sample(400 + c.dx / 2, 200 + c.dy / 2);
    v[5] = Sample(400 + c.dx, 200 + c.dy, kSampleCorner);
    SampleFixture f(v, true, p);
    int before = f.cx.count;
    MergeClosePairs(f.cx, c.second);
    EXPECT_EQ(f.cx.count < before, c.merged) << c.dx << "," << c.dy << " second " << c.second;
  }
}

}  // namespace fit_pipeline_test
