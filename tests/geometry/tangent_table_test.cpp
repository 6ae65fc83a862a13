#include "geometry/fitting/tangent_table.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "geometry/fitting/sample_sequence.h"
#include "tests/geometry/sample_fit_support.h"

namespace sample_fit_test {

namespace {

constexpr uint8_t kKinds[] = {kSamplePlain,
                              kSamplePlain,
                              kSamplePlain,
                              kSampleCorner,
                              kSampleConnector,
                              kSampleSmooth,
                              kSampleHorizontalExtreme,
                              kSampleVerticalExtreme};

// A walk of n points from (x, y) with steps up to `stride` each way, now and then a kind other
// than plain.
std::vector<SamplePoint> RandomWalk(std::mt19937& random, int n, int x, int y, int stride) {
  std::uniform_int_distribution<int> step(-stride, stride), kind(0, 19);
  std::vector<SamplePoint> v;
  for (int i = 0; i < n; ++i) {
    const int k = kind(random);
    v.push_back(Sample(x, y, k < 8 ? kKinds[k] : kSamplePlain));
    x = std::clamp(x + step(random), -32768, 32767);
    y = std::clamp(y + step(random), -32768, 32767);
  }
  return v;
}

// Every point's tangents from the table are those the sequence answers one at a time.
void ExpectSameTangents(const TangentTable& table, const SampleFitContext& cx, const char* what) {
  for (int i = 0; i < cx.count; ++i) {
    const SampleVector f = table.Forward(cx, i), b = table.Backward(cx, i);
    const SampleVector wantF = ForwardTangent(cx, i), wantB = BackwardTangent(cx, i);
    ASSERT_TRUE(f == wantF) << what << " forward " << i << ": " << f.x << "," << f.y << " not "
                            << wantF.x << "," << wantF.y;
    ASSERT_TRUE(b == wantB) << what << " backward " << i << ": " << b.x << "," << b.y << " not "
                            << wantB.x << "," << wantB.y;
  }
}

}  // namespace

// Walks of every length round the walk limits (and limits of no points or fewer), open and
// closed, short steps and steps that pass the reach, coordinates that reach 16 bits and reaches up
// to and past the distance's overflow value: every tangent is the one asked for alone. Points
// changed afterwards and reported give the tangents of the changed sequence.
TEST(TangentTable, AnswersAsEachPointAlone) {
  std::mt19937 random(20261217);
  struct Case {
    int points, reach, stride, x;
  };
  const Case cases[] = {{5, 6, 3, 0},         {5, 48, 12, 100},     {3, 200, 90, 0},
                        {8, 28980, 30000, 0}, {8, 28981, 30000, 0}, {1, 32767, 40000, 32000},
                        {12, 48, 8, -32700},  {5, 9000, 1200, 0},   {1, 28980, 8000, 0},
                        {0, 48, 8, 0},        {-3, 48, 8, 0},       {-32768, 48, 8, 0}};
  for (const Case& c : cases) {
    for (int n : {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 14, 17, 40}) {
      for (bool closed : {false, true}) {
        for (int round = 0; round < 4; ++round) {
          CurveFitParams params;
          params.tangentPoints = static_cast<int16_t>(c.points);
          params.tangentReach = static_cast<int16_t>(c.reach);
          SampleFixture f(RandomWalk(random, n, c.x, 0, c.stride), closed, params);
          TangentTable table(f.cx);
          ExpectSameTangents(table, f.cx, "as made");
          std::uniform_int_distribution<int> at(0, n - 1), kind(0, 7), shift(-20, 20);
          for (int change = 0; change < 3; ++change) {
            const int i = at(random);
            f.points[size_t(i)].kind = kKinds[kind(random)];
            f.points[size_t(i)].x = static_cast<int16_t>(
                std::clamp(f.points[size_t(i)].x + shift(random), -32768, 32767));
            table.Changed(i);
            ExpectSameTangents(table, f.cx, "changed");
          }
        }
      }
    }
  }
}

}  // namespace sample_fit_test
