/*
 * Checks the control-point solvers by a round trip. Random whole-number cubics are drawn, those
 * whose values at the sample parameters are also whole are kept, and a solver given just the ends
 * and samples must return the control values exactly. No tolerance is needed, because rounding
 * never enters the inputs. The measuring functions are checked on small hand-made figures and
 * point runs whose distances can be worked out on paper.
 */
#include <gtest/gtest.h>

#include <random>

#include "geometry/fitting/fit_measure.h"
#include "geometry/fitting/fit_solves.h"
#include "tests/geometry/sample_fit_support.h"

namespace sample_fit_test {

// One coordinate of an integer cubic and its exact values at t = k/den when they are integers.
struct Cubic {
  int32_t p0, c1, c2, p3;
  // den³·B(k/den)
  int64_t Scaled(int64_t k, int64_t den) const {
    // The Bernstein form multiplied through by den³, so it stays in whole numbers. For k = 1, den
    // = 3 it gives 8·p0 + 12·c1 + 6·c2 + p3, whose weights add up to 27.
    int64_t m = den - k;
    return m * m * m * p0 + 3 * k * m * m * c1 + 3 * k * k * m * c2 + k * k * k * p3;
  }
  bool ExactAt(int64_t k, int64_t den, int32_t* out) const {
    int64_t s = Scaled(k, den), d3 = den * den * den;
    // The remainder is zero exactly when the value is whole, for negative sums too. On failure
    // *out is left unset, so callers must test the answer first.
    if (s % d3 != 0) return false;
    *out = static_cast<int32_t>(s / d3);
    return true;
  }
};

// Runs check on cubics that are whole at both k1/den and k2/den, and returns how many it found, so
// a caller can tell that the checks really ran.
template <typename Check>
int ForExactCubics(int64_t k1, int64_t k2, int64_t den, Check check) {
  std::mt19937 rng(85);
  std::uniform_int_distribution<int32_t> coord(-3000, 3000);
  int found = 0;
  // About one draw in 81 passes for thirds and one in 512 for quarters, so the draw limit leaves
  // ample room to reach 200.
  for (int draw = 0; draw < 400000 && found < 200; ++draw) {
    Cubic c{coord(rng), coord(rng), coord(rng), coord(rng)};
    int32_t s1, s2;
    if (!c.ExactAt(k1, den, &s1) || !c.ExactAt(k2, den, &s2)) continue;
    ++found;
    check(c, s1, s2);
  }
  return found;
}

TEST(FitSolves, FreeSolvesAreExactOnIntegerCubics) {
  int n = ForExactCubics(1, 2, 3, [](const Cubic& c, int32_t s1, int32_t s2) {
    EXPECT_EQ(SolveFreeThirds(c.p0, s1, s2, c.p3), (ControlPair{c.c1, c.c2}));
    EXPECT_EQ(SolveSystemThirds(c.p0, s1, s2, c.p3), (ControlPair{c.c1, c.c2}));
    // The last three arguments repeat the sample parameters 1/3 and 2/3 as whole numbers, so the
    // general solver must agree with the two made for thirds.
    EXPECT_EQ(SolveChordParameters(c.p0, s1, s2, c.p3, 1, 2, 3), (ControlPair{c.c1, c.c2}));
  });
  // Without this the test would pass even if no cubic had been found and no solver called.
  EXPECT_GT(n, 50);
  n = ForExactCubics(1, 3, 4, [](const Cubic& c, int32_t s1, int32_t s2) {
    EXPECT_EQ(SolveFreeQuarters(c.p0, s1, s2, c.p3), (ControlPair{c.c1, c.c2}));
    EXPECT_EQ(SolveSystemQuarters(c.p0, s1, s2, c.p3), (ControlPair{c.c1, c.c2}));
    EXPECT_EQ(SolveChordParameters(c.p0, s1, s2, c.p3, 1, 3, 4), (ControlPair{c.c1, c.c2}));
  });
  EXPECT_GT(n, 20);
}

TEST(FitSolves, ConstrainedHandleSolvesAreExactOnIntegerCubics) {
  std::mt19937 rng(86);
  std::uniform_int_distribution<int32_t> coord(-3000, 3000);
  int thirds = 0, quarters = 0;
  for (int draw = 0; draw < 400000 && (thirds < 100 || quarters < 100); ++draw) {
    int32_t p0 = coord(rng), c2 = coord(rng), p3 = coord(rng);
    Cubic start{p0, p0, c2, p3};  // start handle held on its end's coordinate
    Cubic end{p0, c2, p3, p3};    // end handle held; its sample at t = 2/3
    int32_t s;
    // With c1 equal to p0 the value at 1/3 is (20·p0 + 6·c2 + p3) / 27, which leaves c2 as the one
    // unknown, so a single sample settles it.
    if (start.ExactAt(1, 3, &s)) {
      ++thirds;
      EXPECT_EQ(SolveAgainstConstrainedThirds(p0, p3, s), c2);
    }
    if (start.ExactAt(1, 4, &s)) {
      ++quarters;
      EXPECT_EQ(SolveAgainstConstrainedQuarters(p0, p3, s), c2);
    }
    // Read backwards, this cubic has its held handle at the start and its sample at 1/3, so the
    // same solver serves with the ends exchanged.
    if (end.ExactAt(2, 3, &s)) {
      EXPECT_EQ(SolveAgainstConstrainedThirds(p3, p0, s), c2);
    }
  }
  EXPECT_GT(thirds, 50);
  EXPECT_GT(quarters, 50);
  // Both handles held: the predicted values are those of the cubic.
  Cubic held{270, 270, 540, 540};
  // The scaled value is 20·270 + 7·540 = 9180, so the prediction must be 340. Multiplying by 27
  // compares without a division.
  EXPECT_EQ(PredictBothHeldThird(270, 540) * 27, held.Scaled(1, 3));
}

TEST(FitSolves, QuarterCircleSolvesAreExactOnIntegerCubics) {
  std::mt19937 rng(87);
  std::uniform_int_distribution<int32_t> coord(-3000, 3000);
  int found = 0;
  for (int draw = 0; draw < 200000 && found < 100; ++draw) {
    SampleVector p0{static_cast<int16_t>(coord(rng)), static_cast<int16_t>(coord(rng))};
    SampleVector p3{static_cast<int16_t>(coord(rng)), static_cast<int16_t>(coord(rng))};
    int16_t free1 = static_cast<int16_t>(coord(rng)), free2 = static_cast<int16_t>(coord(rng));
    // Vertical start (c1.x = p0.x), horizontal end (c2.y = p3.y).
    Cubic x{p0.x, p0.x, free2, p3.x}, y{p0.y, free1, p3.y, p3.y};
    int32_t sx, sy;
    // The middle value is (4·p0.x + 3·free2 + p3.x) / 8 in x and (p0.y + 3·free1 + 4·p3.y) / 8 in
    // y. Each axis has one unknown, so one middle point fixes both handles.
    if (!x.ExactAt(1, 2, &sx) || !y.ExactAt(1, 2, &sy)) continue;
    ++found;
    SampleVector c1{}, c2{};
    SolveQuarterCircle(p0, {static_cast<int16_t>(sx), static_cast<int16_t>(sy)}, p3, &c1, &c2);
    EXPECT_EQ(c1, (SampleVector{p0.x, free1}));
    EXPECT_EQ(c2, (SampleVector{free2, p3.y}));
    // The mirrored form on the same cubic with its ends exchanged.
    SolveQuarterCircleMirrored(p3, {static_cast<int16_t>(sx), static_cast<int16_t>(sy)}, p0, &c1, &c2);
    // The curve now runs from p3 to p0, so the handle next to p3 comes out first.
    EXPECT_EQ(c1, (SampleVector{free2, p3.y}));
    EXPECT_EQ(c2, (SampleVector{p0.x, free1}));
  }
  EXPECT_GT(found, 50);
}

TEST(FitSolves, SingularChordSystemFallsBackToTheSamples) {
  // Equal parameters give the same equation twice, and a zero denominator gives no parameters at
  // all. In both cases the samples 7 and 9 come back as the control values.
  EXPECT_EQ(SolveChordParameters(0, 7, 9, 100, 1, 1, 3), (ControlPair{7, 9}));
  EXPECT_EQ(SolveChordParameters(0, 7, 9, 100, 0, 2, 0), (ControlPair{7, 9}));
}

TEST(FitMeasure, HandlePlacementAndSegmentDistance) {
  // The direction (3, 4) has length 5, so a distance of 10 adds (6, 8) to the base. A zero
  // direction, two lines on, returns the base itself.
  EXPECT_EQ(OffsetAlong({3, 4}, 10, {100, 100}), (SampleVector{106, 108}));
  EXPECT_EQ(OffsetAlong({-4, 3}, 10, {0, 0}), (SampleVector{-8, 6}));
  EXPECT_EQ(OffsetAlong({0, 0}, 10, {5, 5}), (SampleVector{5, 5}));
  EXPECT_EQ(OffsetAlong({1, 0}, 7, {0, 0}), (SampleVector{7, 0}));
  // The handle keeps its length of 10 and takes the new direction, whose own length of 3 doesn't
  // matter. A zero direction leaves the handle as it was.
  EXPECT_EQ(AimHandle({10, 0}, {0, 0}, {0, -3}), (SampleVector{0, -10}));
  EXPECT_EQ(AimHandle({10, 0}, {0, 0}, {0, 0}), (SampleVector{10, 0}));
  struct Case { SampleVector c; int64_t d2; };
  // The first point projects inside the segment, 10 away. The next two lie beyond its ends, so the
  // distance is to the nearer end: 3² + 4² = 25.
  for (const Case& k : {Case{{50, 10}, 100}, Case{{-3, 4}, 25}, Case{{103, -4}, 25},
                        Case{{100, 0}, 0}, Case{{0, 0}, 0}}) {
    EXPECT_EQ(SegmentDistanceSquared({0, 0}, {100, 0}, k.c), k.d2) << k.c.x << "," << k.c.y;
  }
}

TEST(FitMeasure, ChordDeviationStopsPastTheLimitAndSeesOneSidedBulges) {
  std::vector<SamplePoint> arch, zigzag;
  for (int i = 0; i <= 40; ++i) {
    arch.push_back(Sample(i * 10, (i * (40 - i)) / 20));  // up to 20 above the chord
    zigzag.push_back(Sample(i * 10, i % 2 ? 3 : -3));
  }
  // With the ends left at -3 the chord would lie there too, and the upper points would be 6 away
  // instead of 3.
  zigzag.front().y = zigzag.back().y = 0;
  SampleFixture a(arch, false), z(zigzag, false);
  bool bulges = false;
  // The heights pass 12 first at i = 9, where 9·31/20 gives 13, and the search stops there. With a
  // limit of 30 it goes on to the peak of 20.
  EXPECT_EQ(ChordDeviation(a.cx, 0, 40, 12, &bulges, true), 13);
  EXPECT_EQ(ChordDeviation(a.cx, 0, 40, 30, &bulges, true), 20);
  EXPECT_EQ(ChordDeviation(z.cx, 0, 40, 12, &bulges, false), 3);
  EXPECT_FALSE(bulges);  // many side changes
  EXPECT_EQ(ChordDeviation(a.cx, 0, 40, 30, &bulges, false), 20);
  EXPECT_TRUE(bulges);  // every point on one side, the farthest in the middle
}

TEST(FitMeasure, ErrorOfAnExactCurveIsSmallAndOfAWrongCurveLarge) {
  // Points on the cubic (0,0) (0,400) (400,800) (800,800) sampled by arc length steps of ~10.
  std::vector<SamplePoint> pts;
  for (int i = 0; i <= 120; ++i) {
    double t = i / 120.0, m = 1 - t;
    double x = 3 * m * t * t * 400 + t * t * t * 800;
    double y = 3 * m * m * t * 400 + 3 * m * t * t * 800 + t * t * t * 800;
    pts.push_back(Sample(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))));
  }
  SampleFixture f(pts, false);
  f.cx.unit = 8;  // searched in steps of 4 along the chord
  f.cx.hardLimit = 1000;
  f.cx.start = 0;
  f.cx.end = 120;
  f.cx.chordLength = StretchChordLength(f.cx, 0, 120);
  f.cx.c1 = {0, 400};
  f.cx.c2 = {400, 800};
  MeasureFitError(f.cx);
  // The points were rounded to whole coordinates and so lie slightly off the curve, which is why
  // the bound isn't zero.
  EXPECT_LE(f.cx.worstDeviation, 20);
  // Mirrored handles keep the ends but move the curve's middle from (250, 550) to (550, 250).
  f.cx.c1 = {400, 0};
  f.cx.c2 = {800, 400};
  MeasureFitError(f.cx);
  EXPECT_GT(f.cx.worstDeviation, 100);
  // A zero chord answers zero at once.
  f.cx.end = 0;
  f.cx.chordLength = 0;
  MeasureFitError(f.cx);
  // The context still held the large error of the wrong curve, so these zeros show that the
  // results are reset.
  EXPECT_EQ(f.cx.worstDeviation, 0);
  EXPECT_EQ(f.cx.deviationSum, 0);
}

}  // namespace sample_fit_test
