#include "geometry/fitting/sample_sequence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "tests/geometry/sample_fit_support.h"

namespace sample_fit_test {

std::vector<SamplePoint> Line(int n) {
  std::vector<SamplePoint> v;
  for (int i = 0; i < n; ++i) v.push_back(Sample(i * 10, 0));
  return v;
}

TEST(SampleSequence, IndexArithmeticWrapsOnlyWhenClosed) {
  SampleFixture open(Line(10), false), closed(Line(10), true);
  struct Case { bool closed; int i; int next; int prev; };
  for (const Case& c : {Case{false, 0, 1, 0}, Case{false, 9, 9, 8}, Case{true, 0, 1, 9},
                        Case{true, 9, 0, 8}, Case{false, 4, 5, 3}}) {
    const SampleFitContext& cx = c.closed ? closed.cx : open.cx;
    EXPECT_EQ(SampleNext(cx, c.i), c.next) << c.closed << " " << c.i;
    EXPECT_EQ(SamplePrev(cx, c.i), c.prev) << c.closed << " " << c.i;
  }
  struct Stretch { int a; int b; int span; int mid; };
  for (const Stretch& s : {Stretch{2, 7, 5, 5}, Stretch{2, 2, 0, 2}, Stretch{8, 2, 4, 0},
                           Stretch{7, 1, 4, 9}, Stretch{9, 0, 1, 0}}) {
    EXPECT_EQ(SampleSpan(closed.cx, s.a, s.b), s.span) << s.a << "->" << s.b;
    EXPECT_EQ(SampleMid(closed.cx, s.a, s.b), s.mid) << s.a << "->" << s.b;
  }
}

TEST(SampleSequence, ClassifiedNeighboursSkipPlainPointsAndFallBackToStart) {
  auto pts = Line(8);
  pts[2].kind = kSampleCorner;
  pts[6].kind = kSampleSmooth;
  SampleFixture open(pts, false), closed(pts, true);
  // From every start, plain or classified: an open list ends the search at its last point, a
  // closed one goes round to the start's own place.
  struct Case {
    bool closed;
    int i;
    int next;
  };
  for (const Case& c : {Case{false, 0, 2}, Case{false, 2, 6}, Case{false, 3, 6}, Case{false, 6, 6},
                        Case{false, 7, 7}, Case{true, 0, 2}, Case{true, 3, 6}, Case{true, 6, 2},
                        Case{true, 7, 2}}) {
    EXPECT_EQ(NextClassified(c.closed ? closed.cx : open.cx, c.i), c.next)
        << c.closed << " " << c.i;
  }
  auto lone = Line(8);
  lone[5].kind = kSampleCorner;
  SampleFixture alone(lone, true);
  EXPECT_EQ(NextClassified(alone.cx, 5), 5);  // the only classified point finds itself
  EXPECT_EQ(PrevClassified(closed.cx, 2), 6);
  EXPECT_EQ(PrevClassified(open.cx, 2), 2);
  EXPECT_EQ(FirstClassified(open.cx), 2);
  SampleFixture none(Line(5), true);
  EXPECT_EQ(FirstClassified(none.cx), 4);
  EXPECT_EQ(NextClassified(none.cx, 1), 1);
}

TEST(SampleSequence, OctagonalDistanceAndItsOverflow) {
  struct Case { int dx; int dy; int d; };
  for (const Case& c : {Case{0, 0, 0}, Case{10, 0, 10}, Case{-10, 4, 12}, Case{3, -7, 8},
                        Case{30000, 10000, 29000}, Case{32767, 1, 32767},
                        Case{-32768, -32768, 29000}}) {
    EXPECT_EQ(OctDistance(c.dx, c.dy), c.d) << c.dx << "," << c.dy;
  }
  // Coordinates at the ends of the 16-bit range give the overflow value, never a wrapped one.
  EXPECT_EQ(PointDistance(Sample(-32000, 0), Sample(32000, 0)), 29000);
}

// The direction rounded by the arc tangent, as the whole degrees are defined.
int DegreesByArcTangent(int32_t x, int32_t y) {
  if (x == 0 && y == 0) return 0;
  const int d = static_cast<int>(
      std::lround(std::atan2(double(y), double(x)) * 180.0 / 3.14159265358979323846));
  return ((d % 360) + 360) % 360;
}

// Every vector with sides up to 300 either way, sides along the axes and the diagonals among
// them, then vectors drawn across the whole 16-bit range and past it, all round to the degree
// the arc tangent gives.
TEST(SampleSequence, DirectionDegreesRoundAsTheArcTangent) {
  for (int32_t x = -300; x <= 300; ++x)
    for (int32_t y = -300; y <= 300; ++y)
      ASSERT_EQ(DirectionDegrees(x, y), DegreesByArcTangent(x, y)) << x << "," << y;
  std::mt19937 random(85);
  std::uniform_int_distribution<int32_t> side(-32768, 32768), wide(-70000, 70000);
  for (int k = 0; k < 200000; ++k) {
    const int32_t x = side(random), y = side(random);
    ASSERT_EQ(DirectionDegrees(x, y), DegreesByArcTangent(x, y)) << x << "," << y;
  }
  for (int k = 0; k < 20000; ++k) {
    const int32_t x = wide(random), y = wide(random);
    ASSERT_EQ(DirectionDegrees(x, y), DegreesByArcTangent(x, y)) << x << "," << y;
  }
  struct Case {
    int32_t x, y;
    int degrees;
  };
  for (const Case& c :
       {Case{1, 0, 0}, Case{0, 1, 90}, Case{-1, 0, 180}, Case{0, -1, 270}, Case{5, 5, 45},
        Case{-5, 5, 135}, Case{-5, -5, 225}, Case{5, -5, 315}, Case{1000, -1, 0},
        Case{-32768, 0, 180}, Case{0, -32768, 270}, Case{32768, 32768, 45}})
    EXPECT_EQ(DirectionDegrees(c.x, c.y), c.degrees) << c.x << "," << c.y;
}

TEST(SampleSequence, DeletionMovesTheTailDownAndWraps) {
  struct Case { int a; int b; int newB; std::vector<int> kept; };
  for (const Case& c : {Case{1, 4, 2, {0, 1, 4, 5, 6, 7}}, Case{6, 2, 0, {2, 3, 4, 5, 6}},
                        Case{5, 0, 0, {0, 1, 2, 3, 4, 5}}, Case{3, 4, 4, {0, 1, 2, 3, 4, 5, 6, 7}}}) {
    SampleFixture f(Line(8), true);
    int nb = DeleteSamplesBetween(f.cx, c.a, c.b);
    EXPECT_EQ(nb, c.newB) << c.a << "->" << c.b;
    ASSERT_EQ(f.cx.count, static_cast<int>(c.kept.size()));
    for (size_t i = 0; i < c.kept.size(); ++i) EXPECT_EQ(f.points[i].x, c.kept[i] * 10);
  }
}

TEST(SampleSequence, TangentsFollowReachCountCornersAndExtremes) {
  CurveFitParams p;
  p.tangentReach = 25;
  p.tangentPoints = 5;
  auto pts = Line(10);
  {
    SampleFixture f(pts, false, p);
    // Points 10, 20, 30 away: the third reaches 25 and ends the sum after it is added.
    EXPECT_EQ(ForwardTangent(f.cx, 2), (SampleVector{60, 0}));
    EXPECT_EQ(BackwardTangent(f.cx, 2), (SampleVector{30, 0}));  // two points before it
    // The ends of an open sequence borrow the other side's tangent.
    EXPECT_EQ(BackwardTangent(f.cx, 0), ForwardTangent(f.cx, 0));
    EXPECT_EQ(ForwardTangent(f.cx, 9), BackwardTangent(f.cx, 9));
  }
  {
    auto withCorner = pts;
    withCorner[3].kind = kSampleCorner;
    SampleFixture f(withCorner, false, p);
    EXPECT_EQ(ForwardTangent(f.cx, 2), (SampleVector{10, 0}));
  }
  {
    // A closed sequence wraps past its end.
    SampleFixture f(pts, true, p);
    EXPECT_EQ(ForwardTangent(f.cx, 9), (SampleVector{-90, 0}));  // the far first point still counts
  }
  {
    std::vector<SamplePoint> v = {Sample(0, 0), Sample(10, 5), Sample(20, 10, kSampleHorizontalExtreme),
                                  Sample(30, 15), Sample(40, 20, kSampleVerticalExtreme), Sample(50, 25)};
    SampleFixture f(v, false, p);
    EXPECT_EQ(ForwardTangent(f.cx, 2).y, 0);
    EXPECT_NE(ForwardTangent(f.cx, 2).x, 0);
    EXPECT_EQ(BackwardTangent(f.cx, 4).x, 0);
    EXPECT_NE(BackwardTangent(f.cx, 4).y, 0);
  }
}

TEST(SampleSequence, ConnectorTangentsPointAlongTheNeighbouringClassifiedPoints) {
  CurveFitParams p;
  p.tangentReach = 100;
  p.tangentPoints = 5;
  std::vector<SamplePoint> v = {Sample(0, 0, kSampleCorner), Sample(50, 0), Sample(100, 0, kSampleConnector),
                                Sample(140, 20), Sample(160, 60, kSampleCorner)};
  SampleFixture f(v, false, p);
  EXPECT_EQ(ForwardTangent(f.cx, 2), (SampleVector{100, 0}));
  EXPECT_EQ(BackwardTangent(f.cx, 2), (SampleVector{60, 60}));
  // A classified direct neighbour on the tangent's side sharing an axis zeroes that tangent.
  v[1].kind = kSampleCorner;
  v[3] = Sample(100, 40, kSampleCorner);
  SampleFixture g(v, false, p);
  EXPECT_EQ(ForwardTangent(g.cx, 2), (SampleVector{}));
  EXPECT_EQ(BackwardTangent(g.cx, 2), (SampleVector{}));
}

TEST(SampleSequence, EmitTripleAppendsWithFlagsFromTheKind) {
  SampleFixture f({}, false);
  f.cx.nextIn = {0, 0, 0, kFitPointStraight};
  EmitTriple(f.cx, {0, 0}, {0, 0}, {10, 0}, kSampleOpenEnd, 0);
  EmitTriple(f.cx, {10, 0}, {12, 3}, {20, 8}, kSampleConnector, 3);
  EmitTriple(f.cx, {20, 10}, {20, 10}, {20, 10}, kSampleHorizontalExtreme, 0);
  ASSERT_EQ(f.sink.triples.size(), 3u);
  EXPECT_EQ(f.sink.triples[0].on.flags, 8);
  EXPECT_EQ(f.sink.triples[1].on.flags, 4);
  EXPECT_EQ(f.sink.triples[1].out.flags, 24);  // weight × 8
  EXPECT_EQ(f.sink.triples[1].in.x, 10 * 65536);
  EXPECT_EQ(f.sink.triples[1].out.x, 12 * 65536);
  EXPECT_EQ(f.sink.triples[2].in.y, 8 * 65536);
  EXPECT_EQ(f.sink.triples[2].on.flags, 2);  // low bits of 130
  EXPECT_FALSE(f.sink.closed);
}

TEST(SampleSequence, ClosedSequenceGetsItsFirstPointLastWithTheLastIncomingControl) {
  SampleFixture f({}, true);
  EmitTriple(f.cx, {0, 0}, {5, 0}, {10, -5}, kSampleCorner, 0);   // held back
  EmitTriple(f.cx, {10, 0}, {15, 0}, {20, -5}, kSampleSmooth, 0);
  EmitTriple(f.cx, {20, 0}, {20, 5}, {3, 4}, kSampleCorner, 0);
  ASSERT_EQ(f.sink.triples.size(), 2u);
  f.cx.tripleCount = -1;
  EmitTriple(f.cx, {0, 0}, {0, 0}, {0, 0}, kSampleCorner, 0);
  ASSERT_EQ(f.sink.triples.size(), 3u);
  EXPECT_TRUE(f.sink.closed);
  const FitTriple& first = f.sink.triples[0];
  EXPECT_EQ(first.on.x, 0);
  EXPECT_EQ(first.out.x, 5 * 65536);
  EXPECT_EQ(first.in.x, 3 * 65536);
  EXPECT_EQ(first.in.y, 4 * 65536);
  EXPECT_EQ(f.sink.triples[1].in.y, -5 * 65536);
}

}  // namespace sample_fit_test
