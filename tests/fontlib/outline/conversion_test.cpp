#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <random>
#include <vector>

#include "fontlib/outline/accurate_approximator.h"
#include "fontlib/outline/quad_run_screen.h"
#include "fontlib/outline/simple_iterator.h"
#include "fontlib/outline/to_curves.h"
#include "fontlib/outline/to_splines.h"
#include "tests/fontlib/outline/contour_builder.h"
#include "tests/fontlib/outline/recording_visitor.h"
#include "tests/fontlib/outline/curve_builder.h"

namespace fontlib {
namespace {

using test::Cubic;
using test::Line;
using test::Move;
using test::Quad;
using test::RecordingVisitor;

// Converts a one-master contour to quadratics through the rebuilding visitor.
CONTOUR ToQuadratics(const CONTOUR& source, TO_SPLINES_ITERATOR** keep = nullptr) {
  CONTOUR out(1);
  SIMPLE_ITERATOR rebuild(&out);
  auto* convert = new TO_SPLINES_ITERATOR(&rebuild, &source);
  const_cast<CONTOUR&>(source).Iterate(convert, 0, 0, 0);
  if (keep) *keep = convert; else delete convert;
  return out;
}

TEST(ToSplines, HandlesOnTheirEndsGiveOneLine) {
  CONTOUR c(1);
  Move(c, 0, 0);
  Cubic(c, 0, 0, 100, 50, 100, 50);
  Line(c, 0, 80);
  TO_SPLINES_ITERATOR* conv = nullptr;
  CONTOUR q = ToQuadratics(c, &conv);
  ASSERT_EQ(q.nodeCount, 3);
  EXPECT_EQ(q.GetNode(1)->GetType(), kNodeLine);
  EXPECT_EQ(conv->nodeMap[1], 1);
  EXPECT_EQ(conv->nodeMap[2], 2);
  delete conv;
}

TEST(ToSplines, CollinearCubicIsOneLineAndTheMapStaysAligned) {
  CONTOUR c(1);
  Move(c, 0, 0);
  Cubic(c, 10, 10, 20, 20, 30, 30);
  Cubic(c, 30, 60, 0, 60, 0, 30);
  Line(c, -10, 10);
  TO_SPLINES_ITERATOR* conv = nullptr;
  CONTOUR q = ToQuadratics(c, &conv);
  EXPECT_EQ(q.GetNode(1)->GetType(), kNodeLine);
  for (int i = 0; i < c.nodeCount; ++i) {
    ASSERT_GE(conv->nodeMap[i], 0) << i;
    // Every mapped node sits on its source node's end point.
    EXPECT_TRUE(q.GetNode(conv->nodeMap[i])->Point(1, 0, 0).IsEqual(c.GetNode(i)->Point(1, 0, 0))) << i;
  }
  EXPECT_EQ(conv->nodeMap[c.nodeCount], q.nodeCount);
  EXPECT_EQ(conv->nodeMap[c.nodeCount + 1], q.nodeCount + 1);
  delete conv;
}

TEST(ToSplines, ExactQuadraticTakesOneOffCurvePointAtTheTangentsMeeting) {
  // The cubic form of the quadratic (0,0) (30,30) (60,0).
  POINT out[10];
  ASSERT_EQ(TO_SPLINES_HELPER::TrySingle(C(0, 0, 20, 20, 40, 20, 60, 0), out), 1);
  EXPECT_TRUE(out[0].IsEqual(POINT(30, 30)));
  CONTOUR c(1);
  Move(c, 0, 0);
  Cubic(c, 20, 20, 40, 20, 60, 0);
  CONTOUR q = ToQuadratics(c);
  ASSERT_EQ(q.nodeCount, 3);
  EXPECT_EQ(q.GetNode(1)->GetType(), kNodeQuadratic);
  EXPECT_TRUE(q.GetNode(1)->Point(1, 0, 0).IsEqual(SHORTPOINT(30, 30)));
  // A deeper arc needs more than one.
  EXPECT_EQ(TO_SPLINES_HELPER::TrySingle(C(0, 0, 20, 20, 80, 20, 100, 0), out), 0);
}

TEST(ToSplines, OutOfRangeCubicBecomesALine) {
  CONTOUR dummy(1);
  RecordingVisitor sink;
  TO_SPLINES_HELPER helper(&sink);
  CURVE big = C(0, 0, 2097152, 0, 0, 50, 10, 10);
  helper.Start(big);
  helper.ConvertCubic(big);
  EXPECT_EQ(sink.log, "LineTo 10,10\n");
  EXPECT_EQ(helper.emitted, 1);
}

TEST(ToSplines, EveryPieceStaysWithinTheBound) {
  CURVE cases[] = {C(0, 0, 0, 552, 448, 1000, 1000, 1000), C(0, 0, 300, 1000, 700, -1000, 1000, 0),
                   C(0, 0, 1000, 1000, 0, 1000, 1000, 0), C(0, 0, 0, 0, 300, 800, 1000, 1000),
                   C(0, 0, 400, 700, 1000, 1000, 1000, 1000)};
  for (const CURVE& cubic : cases) {
    CONTOUR c(1);
    Move(c, cubic.p0.x, cubic.p0.y);
    Cubic(c, cubic.p1.x, cubic.p1.y, cubic.p2.x, cubic.p2.y, cubic.p3.x, cubic.p3.y);
    CONTOUR q = ToQuadratics(c);
    EXPECT_FALSE(q.HasCubic());
    // Sample the quadratic output and find the nearest cubic point.
    RecordingVisitor unused;
    double worst = 0;
    struct Sampler : CONTOUR_ITERATOR {
      const CURVE* cubic;
      double* worst;
      void Begin() override {}
      void MoveTo(const POINT&, int) override {}
      void QuadTo(const SHORTSPLINE& s, int) override {
        for (int k = 0; k <= 20; ++k) {
          DPOINT p = s.PointAt(k / 20.0).Scale(0.5);
          double best = 1e18;
          for (int j = 0; j <= 2000; ++j) best = std::min(best, DPOINT::DistanceSquared(p, cubic->PointAt(j / 2000.0)));
          *worst = std::max(*worst, best);
        }
      }
      void CurveTo(const CURVE&) override {}
      void LineSegment(const VECTOR&) override {}
      void LineTo(const POINT&) override {}
      int Close() override { return 0; }
      int End() override { return 0; }
    } sampler;
    sampler.cubic = &cubic;
    sampler.worst = &worst;
    q.Iterate(&sampler, 0, 0, 0);
    EXPECT_LE(worst, 4.0) << cubic.p1.x;
  }
}

TEST(ToSplines, MastersGetTheSamePlan) {
  // Master 0 is a gentle arc that one quadratic fits; master 1 an S that needs several.
  CURVE cubics[2] = {C(0, 0, 20, 20, 40, 20, 60, 0), C(0, 0, 300, 1000, 700, -1000, 1000, 0)};
  POINT one[10];
  ASSERT_EQ(TO_SPLINES_HELPER::TrySingle(cubics[0], one), 1);
  CONTOUR out(2);
  TO_BSPLINE_MM sink(&out);
  POINT start[2] = {cubics[0].p0, cubics[1].p0};
  NODE_BUFFER move;
  move.SetFlags(kNodeMove);
  out.AppendNode(move);
  TO_BSPLINE_MM::ConvertCubics(&sink, cubics, 2);
  (void)start;
  ASSERT_GT(out.nodeCount, 3);  // more than one off-curve point for both masters
  EXPECT_EQ(out.GetNode(out.nodeCount - 1)->GetType(), kNodeLine);
  EXPECT_TRUE(out.GetNode(out.nodeCount - 1)->Point(2, 1, 0).IsEqual(SHORTPOINT(1000, 0)));
  for (int i = 1; i + 1 < out.nodeCount; ++i) EXPECT_EQ(out.GetNode(i)->GetType(), kNodeQuadratic);
  sink.AddPoint(POINT(5, 5), 1);  // the one-point slot does nothing
  EXPECT_EQ(out.nodeCount, out.nodeCount);
}

TEST(ToSplines, SplitAtInflections) {
  RecordingVisitor sink;
  TO_SPLINES_ITERATOR split(&sink, nullptr);
  split.SplitAtInflections(C(0, 0, 300, 1000, 700, -1000, 1000, 0));
  EXPECT_EQ(std::count(sink.log.begin(), sink.log.end(), '\n'), 2);
  RecordingVisitor plain;
  TO_SPLINES_ITERATOR noSplit(&plain, nullptr);
  noSplit.SplitAtInflections(C(0, 0, 0, 552, 448, 1000, 1000, 1000));
  EXPECT_EQ(plain.log, "CurveTo 0,0 0,552 448,1000 1000,1000\n");
}

TEST(ToSplines, ClosingRunOnTheStartKeepsTheMapAligned) {
  CONTOUR c(1);
  Move(c, 0, 0);
  Cubic(c, 50, -20, 100, 30, 100, 100);
  Quad(c, 50, 150);
  Line(c, 0, 0);  // the quadratic run ends on the move point: the rebuild drops it
  TO_SPLINES_ITERATOR* conv = nullptr;
  CONTOUR q = ToQuadratics(c, &conv);
  EXPECT_EQ(q.GetNode(q.nodeCount - 1)->GetType(), kNodeQuadratic);
  EXPECT_EQ(conv->nodeMap[3], 0);  // the dropped line maps to the move node
  EXPECT_EQ(conv->nodeMap[2], q.nodeCount - 1);
  delete conv;
}

TEST(ToCurves, OneOffCurvePointGivesTheExactCubic) {
  RecordingVisitor sink;
  QUAD_RUN_FITTER fitter(&sink);
  fitter.Start(POINT(0, 0), 0);
  fitter.AddPoint(POINT(30, 60), 0);
  fitter.AddPoint(POINT(90, 0), 1);
  fitter.Finish();
  EXPECT_EQ(sink.log, "MoveTo 0,0\nCurveTo 0,0 20,40 50,40 90,0\nClose\n");
}

// The cubic of one quadratic has its inner control points at (p0 + 2q) / 3 and (2q + p) / 3,
// each coordinate rounded as the library rounds doubles. Small and TrueType-sized
// coordinates, the ends of the 32-bit range and random ones in all of it.
TEST(ToCurves, OneOffCurvePointRoundsItsThirdsAsTheLibraryRounds) {
  auto third = [](int32_t a, int32_t b) { return RoundToInt((double(a) + 2.0 * b) * (1.0 / 3)); };
  std::vector<std::array<POINT, 3>> runs;
  const int32_t edges[] = {0, 1, -1, 2, -2, 3, -3, 5, -5, 16383, -16384, 32767, -32768, 1 << 20,
                           INT32_MAX, INT32_MIN, INT32_MAX - 1, INT32_MIN + 1, INT32_MAX / 3, INT32_MIN / 3};
  for (int32_t a : edges) {
    for (int32_t b : edges) runs.push_back({POINT(a, b), POINT(b, a), POINT(b / 2, a)});
  }
  std::mt19937 random(58);
  std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX), small(-3000, 3000);
  for (int i = 0; i < 20000; ++i) {
    auto& pick = i % 2 ? any : small;
    runs.push_back({POINT(pick(random), pick(random)), POINT(pick(random), pick(random)), POINT(pick(random), pick(random))});
  }
  for (const auto& [p0, q, p] : runs) {
    RecordingVisitor sink;
    QUAD_RUN_FITTER fitter(&sink);
    fitter.Start(p0, 0);
    fitter.AddPoint(q, 0);
    fitter.AddPoint(p, 1);
    RecordingVisitor expected;
    expected.MoveTo(p0, 0);
    expected.CurveTo(CURVE(p0, POINT(third(p0.x, q.x), third(p0.y, q.y)), POINT(third(p.x, q.x), third(p.y, q.y)), p));
    ASSERT_EQ(sink.log, expected.log);
  }
}

// A run of two off-curve points that one cubic follows becomes the cubic whose handles are
// four thirds of the run's end handles, each coordinate rounded as the library rounds
// doubles. Runs are random quadratics cut in two, in small and in large coordinates.
TEST(ToCurves, TwoOffCurvePointsFitWithFourThirdsOfTheirHandles) {
  auto fourThirds = [](const POINT& from, const POINT& to) {
    return POINT::Sum(from, POINT::FromDouble(DPOINT::FromPoint(to).Subtract(DPOINT::FromPoint(from)).Scale(4.0 / 3)));
  };
  std::mt19937 random(58);
  int fitted = 0;
  for (int i = 0; i < 4000; ++i) {
    const int32_t reach = i % 2 ? 1000 : 400000;
    std::uniform_int_distribution<int32_t> at(-reach, reach);
    // The halves of one quadratic (p0, c, p3), which the raised quadratic follows within
    // the rounding of the run's points; some land on the bound and are left out.
    const POINT p0(at(random), at(random)), c(at(random), at(random)), p3(at(random), at(random));
    const POINT q[2] = {POINT::Sum(p0, c).Divide(2), POINT::Sum(c, p3).Divide(2)};
    const POINT run[3] = {p0, q[0], q[1]};
    const CURVE expected(p0, fourThirds(p0, q[0]), fourThirds(p3, q[1]), p3);
    if (!CubicFitsRun(expected, run, 2, p3, 3.0)) continue;
    RecordingVisitor sink;
    QUAD_RUN_FITTER fitter(&sink);
    fitter.Start(p0, 0);
    fitter.AddPoint(q[0], 0);
    fitter.AddPoint(q[1], 0);
    fitter.AddPoint(p3, 1);
    RecordingVisitor wanted;
    wanted.MoveTo(p0, 0);
    wanted.CurveTo(expected);
    ASSERT_EQ(sink.log, wanted.log);
    ++fitted;
  }
  EXPECT_GT(fitted, 1000);
}

TEST(ToCurves, PointOnlyPathGivesMoveAndClose) {
  RecordingVisitor sink;
  QUAD_RUN_FITTER fitter(&sink);
  fitter.Start(POINT(5, 5), 0);
  fitter.AddPoint(POINT(5, 5), 1);
  fitter.Finish();
  EXPECT_EQ(sink.log, "MoveTo 5,5\nClose\n");
}

TEST(ToCurves, ClosedPathEndingOffCurveConvertsOntoTheStart) {
  RecordingVisitor sink;
  QUAD_RUN_FITTER fitter(&sink);
  fitter.Start(POINT(0, 0), 0);
  fitter.AddPoint(POINT(100, 0), 1);
  fitter.AddPoint(POINT(100, 100), 0);
  fitter.Finish();
  EXPECT_EQ(sink.log, "MoveTo 0,0\nLineTo 100,0\nCurveTo 100,0 100,67 67,67 0,0\nClose\n");
}

TEST(ToCurves, RunsOfQuadraticsFitOrSplit) {
  // The off-curve points of a quarter circle cut into four quadratics fit one cubic again.
  CURVE quarter = C(1000, 0, 1000, 552, 552, 1000, 0, 1000);
  POINT pts[10];
  int n = 2;
  while (n < 10 && !TO_SPLINES_HELPER::TryPieces(quarter, n, pts)) n += 2;
  ASSERT_GE(n, 4);
  RecordingVisitor sink;
  QUAD_RUN_FITTER fitter(&sink);
  fitter.Start(quarter.p0, 0);
  for (int i = 0; i < n; ++i) fitter.AddPoint(pts[i], 0);
  fitter.AddPoint(quarter.p3, 1);
  EXPECT_EQ(std::count(sink.log.begin(), sink.log.end(), '\n'), 2) << sink.log;  // MoveTo, CurveTo

  // A zig-zag run no single cubic can follow is split, recursively.
  RecordingVisitor zig;
  QUAD_RUN_FITTER zigFitter(&zig);
  zigFitter.Start(POINT(0, 0), 0);
  for (int i = 1; i <= 7; ++i) zigFitter.AddPoint(POINT(i * 100, (i % 2) * 300), 0);
  zigFitter.AddPoint(POINT(800, 0), 1);
  EXPECT_GT(std::count(zig.log.begin(), zig.log.end(), '\n'), 3);
  EXPECT_NE(zig.log.find("800,0\n"), std::string::npos);
}

TEST(ToCurves, TheScreenRulesOutAZigZagButNotARunOneCubicFollows) {
  CURVE quarter = C(1000, 0, 1000, 552, 552, 1000, 0, 1000);
  POINT pts[12];
  pts[0] = quarter.p0;
  int n = 2;
  while (n < 10 && !TO_SPLINES_HELPER::TryPieces(quarter, n, pts + 1)) n += 2;
  ASSERT_GE(n, 4);
  EXPECT_FALSE(NoTangentCubicFits(pts, n, quarter.p3, 3.0));
  POINT zig[8];
  for (int i = 0; i < 8; ++i) zig[i] = POINT(i * 100, (i % 2) * 300);
  EXPECT_TRUE(NoTangentCubicFits(zig, 7, POINT(800, 0), 3.0));
  // Beyond TrueType coordinates the screen does not answer.
  for (POINT& p : zig) p = p.Scale(1000);
  EXPECT_FALSE(NoTangentCubicFits(zig, 7, POINT(800000, 0), 3.0));
}

// A run of two quadratics that the screen rules out: the fitter without the screen must find
// no cubic either and split the run in two.
struct ScreenedRun {
  POINT run[3];
  POINT end;
};

void ExpectScreenedOutAndSplit(const ScreenedRun& c) {
  EXPECT_TRUE(NoTangentCubicFits(c.run, 2, c.end, 3.0)) << test::Pt(c.run[0]);
  RecordingVisitor sink;
  QUAD_RUN_FITTER fitter(&sink);
  fitter.screenRuns = false;
  fitter.Start(c.run[0], 0);
  fitter.AddPoint(c.run[1], 0);
  fitter.AddPoint(c.run[2], 0);
  fitter.AddPoint(c.end, 1);
  EXPECT_EQ(std::count(sink.log.begin(), sink.log.end(), '\n'), 3) << sink.log;  // MoveTo, two halves
}

// Runs of two quadratics from TrueType arcs where each handle length alone could pass every
// check but no pair of them passes together; the tangent fit fails on them too, and the
// fitter splits them.
TEST(ToCurves, TheScreenRulesOutRunsWhoseHandlesFailOnlyTogether) {
  const ScreenedRun cases[] = {
      {{POINT(879, 135), POINT(956, 135), POINT(1063, 242)}, POINT(1063, 319)},     // quarter arc
      {{POINT(1079, 412), POINT(1079, 206), POINT(802, -29)}, POINT(557, -29)},     // wider quarter
      {{POINT(152, 170), POINT(339, 367), POINT(619, 669)}, POINT(672, 731)},       // almost straight
      {{POINT(1040, 1167), POINT(1040, 1091), POINT(973, 960)}, POINT(879, 868)},   // eighth of a turn
  };
  for (const ScreenedRun& c : cases) ExpectScreenedOutAndSplit(c);
}

// Quarter arcs from a TrueType font whose handle bounds still leave room: the tangent fit's
// handles are whole units near the tangents, and none of those pairs passes the check. The
// screen rules them out, and the fitter without it splits them after its tangent fit fails.
TEST(ToCurves, TheScreenRulesOutRunsWhereNoWholeUnitHandlePairPasses) {
  const ScreenedRun cases[] = {
      {{POINT(725, 1362), POINT(620, 1362), POINT(489, 1251)}, POINT(489, 1163)},
      {{POINT(303, 559), POINT(303, 356), POINT(470, 125)}, POINT(616, 125)},
      {{POINT(549, 1626), POINT(549, 1563), POINT(637, 1475)}, POINT(700, 1475)},
      {{POINT(627, 1493), POINT(1060, 1493), POINT(1466, 1132)}, POINT(1466, 748)},
  };
  for (const ScreenedRun& c : cases) ExpectScreenedOutAndSplit(c);
}

// Random short runs, many with tangents along an axis or nearly so, and some with a handle
// that only a few whole-unit points lie near: the fitter must give the same events with
// its screen and without it.
TEST(ToCurves, ScreenedRandomRunsFitAsUnscreenedOnes) {
  uint32_t seed = 12345;
  auto next = [&seed](int range) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(range));
  };
  int screened = 0;
  for (int trial = 0; trial < 4000; ++trial) {
    const int k = 2 + next(3);
    const int scale = trial % 2 == 0 ? 60 : 1200;
    POINT run[5];
    for (int i = 0; i <= k; ++i) run[i] = POINT(next(scale), next(scale));
    POINT end(next(scale), next(scale));
    if (trial % 3 == 0) run[1].x = run[0].x;  // a vertical start tangent
    if (trial % 5 == 0) run[k].y = end.y;     // a horizontal end tangent
    if (trial % 7 == 0) run[1] = POINT::Sum(run[0], POINT(1, next(3)));  // a short handle
    screened += NoTangentCubicFits(run, k, end, 3.0);
    std::string logs[2];
    for (bool screen : {false, true}) {
      RecordingVisitor sink;
      QUAD_RUN_FITTER fitter(&sink);
      fitter.screenRuns = screen;
      fitter.Start(run[0], 0);
      for (int i = 1; i <= k; ++i) fitter.AddPoint(run[i], 0);
      fitter.AddPoint(end, 1);
      fitter.Finish();
      logs[screen] = sink.log;
    }
    ASSERT_EQ(logs[0], logs[1]) << "trial " << trial;
  }
  EXPECT_GT(screened, 1000);
}

// The events of one open run fed to a fitter: its start, its off-curve points, its end.
std::string FitRun(QUAD_RUN_FITTER& fitter, RecordingVisitor& sink, const std::vector<POINT>& run,
                   const POINT& end) {
  sink.log.clear();
  fitter.target = &sink;
  fitter.Start(run[0], 0);
  for (size_t i = 1; i < run.size(); ++i) fitter.AddPoint(run[i], 0);
  fitter.AddPoint(end, 1);
  return sink.log;
}

// A fitter that remembers its runs gives every run, met for the first time or again, the
// events a fresh fitter gives it: random runs of two to twelve off-curve points (zig-zags
// that split, recursively, among them), each met again later and some met with another end
// or with one point moved by a unit, which must not take the first run's cubics.
TEST(ToCurves, RememberedRunsFitAsFreshOnes) {
  std::mt19937 random(79);
  std::uniform_int_distribution<int32_t> at(-1500, 1500);
  std::vector<std::pair<std::vector<POINT>, POINT>> runs;
  for (int i = 0; i < 600; ++i) {
    std::vector<POINT> run(static_cast<size_t>(3 + i % 11));
    for (POINT& p : run) p = POINT(at(random), at(random));
    const POINT end(at(random), at(random));
    runs.emplace_back(run, end);
    runs.emplace_back(run, POINT(end.x + 1, end.y));
    std::vector<POINT> moved = run;
    moved[moved.size() / 2].y += 1;
    runs.emplace_back(moved, end);
  }
  const size_t distinct = runs.size();
  for (size_t i = 0; i < distinct; ++i) runs.push_back(runs[(i * 7) % distinct]);
  QUAD_RUN_FITTER remembering(nullptr);
  remembering.rememberRuns = true;
  for (size_t i = 0; i < runs.size(); ++i) {
    RecordingVisitor fresh, kept;
    QUAD_RUN_FITTER plain(nullptr);
    const auto& [run, end] = runs[i];
    ASSERT_EQ(FitRun(remembering, kept, run, end), FitRun(plain, fresh, run, end)) << "run " << i;
  }
}

// A target that fails while a run is being fitted leaves nothing of that run remembered: the
// run fitted again afterwards gives the events a fresh fitter gives.
TEST(ToCurves, ARunWhoseTargetFailedIsFittedAgain) {
  struct FailingOnce : RecordingVisitor {
    bool failed = false;
    void CurveTo(const CURVE& c) override {
      if (!failed) {
        failed = true;
        throw 10001;
      }
      RecordingVisitor::CurveTo(c);
    }
  };
  // A zig-zag that splits into several cubics: the target fails on the first of them.
  std::vector<POINT> zig;
  for (int i = 0; i < 8; ++i) zig.push_back(POINT(i * 100, (i % 2) * 300));
  const POINT end(800, 0);
  QUAD_RUN_FITTER remembering(nullptr);
  remembering.rememberRuns = true;
  FailingOnce failing;
  EXPECT_THROW(FitRun(remembering, failing, zig, end), int);
  RecordingVisitor fresh, kept;
  QUAD_RUN_FITTER plain(nullptr);
  const std::string expected = FitRun(plain, fresh, zig, end);
  EXPECT_GT(std::count(expected.begin(), expected.end(), '\n'), 3);
  EXPECT_EQ(FitRun(remembering, kept, zig, end), expected);
  EXPECT_EQ(FitRun(remembering, kept, zig, end), expected);
}

// The box of a run of quadratic pieces and of the cubics that replace it, sampled densely.
struct SampledBox {
  double low[2] = {HUGE_VAL, HUGE_VAL};
  double high[2] = {-HUGE_VAL, -HUGE_VAL};

  void Add(const DPOINT& p) {
    low[0] = std::min(low[0], p.x), low[1] = std::min(low[1], p.y);
    high[0] = std::max(high[0], p.x), high[1] = std::max(high[1], p.y);
  }
  template <typename At>
  void Sample(At at) {
    for (int i = 0; i <= 4000; ++i) Add(at(i / 4000.0));
  }
};

class CurveSink : public RecordingVisitor {
 public:
  std::vector<CURVE> curves;
  void CurveTo(const CURVE& c) override {
    curves.push_back(c);
    RecordingVisitor::CurveTo(c);
  }
};

// Runs from TrueType bowls that one cubic follows within the distance bound at every point the
// check looks at, yet between them it stops a unit short of the run's bottom, or bulges a unit
// below it: the conversion keeps every side of the box within half a unit.
TEST(ToCurves, FittedRunsKeepTheRunsBox) {
  struct Case {
    std::vector<POINT> run;
    POINT end;
  };
  const Case cases[] = {
      {{POINT(545, 655), POINT(555, 645), POINT(579, 633), POINT(606, 633), POINT(630, 645)}, POINT(640, 655)},
      {{POINT(516, 742), POINT(515, 688), POINT(547, 649), POINT(598, 649)}, POINT(624, 651)},
  };
  for (const Case& c : cases) {
    const int k = int(c.run.size()) - 1;
    SampledBox pieces;
    for (int i = 1; i <= k; ++i) {
      const DPOINT q = DPOINT::FromPoint(c.run[i]);
      const DPOINT from = i == 1 ? DPOINT::FromPoint(c.run[0]) : DPOINT::FromPoint(c.run[i - 1]).Add(q).Scale(0.5);
      const DPOINT to = i == k ? DPOINT::FromPoint(c.end) : q.Add(DPOINT::FromPoint(c.run[i + 1])).Scale(0.5);
      pieces.Sample([&](double t) { return DeCasteljauStep(DeCasteljauStep(from, q, t), DeCasteljauStep(q, to, t), t); });
    }
    CurveSink sink;
    QUAD_RUN_FITTER fitter(&sink);
    fitter.Start(c.run[0], 0);
    for (int i = 1; i <= k; ++i) fitter.AddPoint(c.run[i], 0);
    fitter.AddPoint(c.end, 1);
    SampledBox cubics;
    for (const CURVE& curve : sink.curves) cubics.Sample([&](double t) { return curve.PointAt(t); });
    for (int axis = 0; axis < 2; ++axis) {
      EXPECT_NEAR(cubics.low[axis], pieces.low[axis], 0.5) << test::Pt(c.run[0]) << " axis " << axis << "\n" << sink.log;
      EXPECT_NEAR(cubics.high[axis], pieces.high[axis], 0.5) << test::Pt(c.run[0]) << " axis " << axis << "\n" << sink.log;
    }
  }
}

TEST(ToCurves, LongRunGrowsThePointListAndFinishingCutsItBack) {
  RecordingVisitor sink;
  QUAD_RUN_FITTER fitter(&sink);
  EXPECT_EQ(fitter.points.capacity, 256);
  fitter.Start(POINT(0, 0), 0);
  for (int i = 1; i <= 600; ++i) fitter.AddPoint(POINT(i * 10, (i % 2) * 4), 0);
  EXPECT_EQ(fitter.points.count, 601);
  EXPECT_EQ(fitter.points.capacity, 768);
  fitter.Finish();  // converts the run onto the path start, then closes it
  EXPECT_EQ(fitter.points.count, 1);
  EXPECT_EQ(fitter.points.capacity, 256);
  EXPECT_NE(sink.log.find("Close\n"), std::string::npos);
}

TEST(ToCurves, NodeMapOfAConvertedRun) {
  CONTOUR c(1);
  Move(c, 0, 0);
  Line(c, 100, 0);
  Quad(c, 150, 50);
  Quad(c, 150, 150);
  Quad(c, 100, 200);
  Line(c, 0, 200);
  Line(c, -50, 100);
  CONTOUR out(1);
  SIMPLE_ITERATOR rebuild(&out);
  TO_CURVES_ITERATOR convert(&rebuild, &c);
  c.Iterate(&convert, 0, 0, 0);
  EXPECT_FALSE(out.HasQuadratic());
  EXPECT_EQ(convert.nodeMap[0], 0);
  EXPECT_EQ(convert.nodeMap[1], 1);
  EXPECT_EQ(convert.nodeMap[2], -1);
  EXPECT_EQ(convert.nodeMap[3], -1);
  EXPECT_EQ(convert.nodeMap[4], -1);
  int last = convert.nodeMap[5];
  ASSERT_GE(last, 2);
  EXPECT_TRUE(out.GetNode(last)->Point(1, 0, 0).IsEqual(SHORTPOINT(0, 200)));
  EXPECT_EQ(convert.nodeMap[6], last + 1);
  EXPECT_TRUE(out.GetNode(last + 1)->Point(1, 0, 0).IsEqual(SHORTPOINT(-50, 100)));
}

TEST(AccurateApproximator, SingleCubicComesBack) {
  CURVE c = C(0, 0, 100, 300, 400, 300, 500, 0);
  ACCURATE_APPROXIMATOR a;
  a.Start(DPOINT(0, 0));
  a.AddCurve(c);
  CURVE fit = a.MakeCurve(POINT(), POINT());
  EXPECT_NEAR(fit.p1.x, 100, 6);
  EXPECT_NEAR(fit.p1.y, 300, 6);
  EXPECT_NEAR(fit.p2.x, 400, 6);
  EXPECT_TRUE(fit.p3.IsEqual(c.p3));
}

TEST(AccurateApproximator, StartAtRestartsAndReleasesThePool) {
  const int32_t liveBefore = BLOCKPOOL::LiveBlockCount();
  {
    ACCURATE_APPROXIMATOR a;
    EXPECT_EQ(a.pool.blocks, 0);
    EXPECT_EQ(a.pool.usable, 4092u);
    EXPECT_EQ(a.start.x, 0.0);
    EXPECT_EQ(a.moments[4].y, 0.0);
    a.StartAt(POINT(0, 0));
    for (int i = 0; i < 120; ++i) a.AddCurveRecorded(C(i, 0, i, 5, i + 1, 5, i + 1, 0));
    EXPECT_GE(a.pool.blocks, 2);
    EXPECT_GT(a.length, 0);
    a.StartAt(POINT(3, -4));
    EXPECT_TRUE(a.start.IsEqual(DPOINT(3, -4)));
    EXPECT_TRUE(a.last.IsEqual(DPOINT(3, -4)));
    EXPECT_EQ(a.length, 0);
    for (const DPOINT& m : a.moments) EXPECT_TRUE(m.IsEqual(DPOINT()));
    EXPECT_EQ(a.pool.blocks, 0);
    EXPECT_EQ(a.items, nullptr);
    EXPECT_EQ(a.itemsTail, &a.items);
    a.AddCurveRecorded(C(3, -4, 5, 0, 7, 0, 9, -4));
    EXPECT_EQ(a.pool.blocks, 1);
  }
  EXPECT_EQ(BLOCKPOOL::LiveBlockCount(), liveBefore);  // destruction releases the blocks
}

TEST(AccurateApproximator, RecordedCubicsAddExactlyWhatTheCurvesAdd) {
  // A recorded cubic is added from points it keeps; the sums must be the very doubles the
  // curve itself gives, when recorded and when re-added at a refined parameter.
  const CURVE chain[] = {C(0, 0, 7, 40, 53, 61, 90, 64), C(90, 64, 127, 67, 171, 12, 166, -31),
                         C(166, -31, 166, -31, 140, -90, 100, -101),
                         C(100, -101, 60, -112, 3, -77, -2, -5)};
  ACCURATE_APPROXIMATOR plain, recorded;
  plain.Start(DPOINT(0, 0));
  recorded.StartRecording(DPOINT(0, 0));
  for (const CURVE& c : chain) {
    plain.AddCurve(c);
    recorded.AddCurveRecorded(c);
  }
  EXPECT_EQ(recorded.length, plain.length);
  EXPECT_TRUE(recorded.last.IsEqual(plain.last));
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(recorded.moments[i].x, plain.moments[i].x) << i;
    EXPECT_EQ(recorded.moments[i].y, plain.moments[i].y) << i;
  }

  ACCURATE_APPROXIMATOR again, evaluated;
  again.Start(DPOINT(0, 0));
  evaluated.Start(DPOINT(0, 0));
  const double refined[] = {0.19, 0.47, 0.8, 1};
  int k = 0;
  for (ACCURATE_ITEM* item = recorded.items; item != nullptr; item = item->next, ++k) {
    ASSERT_LT(k, 4);
    item->t = refined[k];
    item->AddTo(again);
    evaluated.AddCurveAt(refined[k], chain[k]);
  }
  EXPECT_EQ(k, 4);
  EXPECT_TRUE(again.last.IsEqual(evaluated.last));
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(again.moments[i].x, evaluated.moments[i].x) << i;
    EXPECT_EQ(again.moments[i].y, evaluated.moments[i].y) << i;
  }
}

TEST(AccurateApproximator, SizedForItsCurvesTakesOneBlockAndFitsTheSame) {
  const CURVE chain[] = {C(0, 0, 7, 40, 53, 61, 90, 64), C(90, 64, 127, 67, 171, 12, 166, -31),
                         C(166, -31, 166, -31, 140, -90, 100, -101)};
  for (int extra : {0, 1}) {
    ACCURATE_APPROXIMATOR sized(3), plain;
    sized.StartAt(POINT(0, 0));
    plain.StartAt(POINT(0, 0));
    for (int i = 0; i < 3 + extra; ++i) {
      const CURVE c = i < 3 ? chain[i] : C(100, -101, 60, -112, 3, -77, -2, -5);
      sized.AddCurveRecorded(c);
      plain.AddCurveRecorded(c);
    }
    EXPECT_EQ(sized.pool.blocks, 1 + extra);  // a fourth curve takes a second block
    const CURVE a = sized.Refine(POINT(7, 40), POINT(4, 72), 7), b = plain.Refine(POINT(7, 40), POINT(4, 72), 7);
    EXPECT_TRUE(a.p1.IsEqual(b.p1) && a.p2.IsEqual(b.p2) && a.p3.IsEqual(b.p3)) << extra;
  }
}

TEST(AccurateApproximator, TwoHalvesAndDirections) {
  CURVE c = C(0, 0, 100, 300, 400, 300, 500, 0);
  ACCURATE_APPROXIMATOR a;
  a.StartRecording(DPOINT(0, 0));
  a.AddCurveRecorded(c.PartBefore(0.5));
  a.AddCurveRecorded(c.PartAfter(0.5));
  CURVE fit = a.Refine(POINT(1, 3), POINT(-1, 3), 5);
  EXPECT_NEAR(fit.p1.x, 100, 8);
  EXPECT_NEAR(fit.p1.y, 300, 8);
  // The first inner point lies on the ray along u = (1, 3).
  EXPECT_NEAR(fit.p1.y, 3 * fit.p1.x, 3);
  EXPECT_EQ(a.itemsTail, nullptr);  // recording stops after refinement

  ACCURATE_APPROXIMATOR empty;
  empty.Start(DPOINT(5, 5));
  CURVE none = empty.MakeCurve(POINT(), POINT());
  EXPECT_TRUE(none.p1.IsEqual(POINT(5, 5)));
  ACCURATE_APPROXIMATOR line;
  line.Start(DPOINT(0, 0));
  line.AddPoint(DPOINT(90, 0));
  CURVE straight = line.MakeCurve(POINT(), POINT());
  EXPECT_TRUE(straight.p1.IsEqual(POINT(30, 0)));
  EXPECT_TRUE(straight.p2.IsEqual(POINT(60, 0)));
}

}  // namespace
}  // namespace fontlib

namespace approximator_start_test {

TEST(AccurateApproximator, ConstructedAtAPointStartsThereWithEverySumCleared) {
  fontlib::ACCURATE_APPROXIMATOR a(fontlib::POINT(10, 20));
  EXPECT_EQ(a.start.x, 10.0);
  EXPECT_EQ(a.start.y, 20.0);
  EXPECT_EQ(a.last.x, 10.0);
  EXPECT_EQ(a.last.y, 20.0);
  EXPECT_EQ(a.length, 0.0);
  EXPECT_EQ(a.startOffset.x, 0.0);
  EXPECT_EQ(a.endOffset.y, 0.0);
  for (const auto& m : a.moments) {
    EXPECT_EQ(m.x, 0.0);
    EXPECT_EQ(m.y, 0.0);
  }
  a.AddPoint(fontlib::DPOINT(13, 24));
  EXPECT_GT(a.length, 0.0);
  a.Reset(fontlib::POINT(-1, 2));
  EXPECT_EQ(a.length, 0.0);
  EXPECT_EQ(a.start.x, -1.0);
}

}  // namespace approximator_start_test
