// Compatibility of several paths by matched features: the path lacking a point gets it where
// the others have it, too many paths are declined, consistent features weigh more, and the
// score adds agreeing features and position and takes off opposite ones.
#include "model/edit/path_matching.h"

#include <gtest/gtest.h>

#include <vector>

#include "edit_test_support.h"

namespace path_matching_test {
namespace {

namespace ef = edit_fixture;

FixedPoint P(double x, double y) { return {ef::U(x), ef::U(y)}; }

ObjRef Polygon(std::vector<FixedPoint> points) {
  const ObjRef p = ObjectNew(kClassCubicPath);
  PathMoveto(p, points[0].x, points[0].y);
  for (size_t i = 1; i < points.size(); ++i) PathLineto(p, points[i].x, points[i].y);
  PathClose(p);
  return p;
}

std::vector<FixedPoint> OnCurves(ObjRef path) {
  std::vector<FixedPoint> out;
  PathTriple t{};
  for (int32_t i = 0, n = PathCountTriples(path); i < n; ++i) {
    PathGetTriple(path, i, t);
    out.push_back({t.on.x, t.on.y});
  }
  return out;
}

class PathMatchingTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (ObjRef p : made) SendFree(p);
  }
  ObjRef Keep(ObjRef p) {
    made.push_back(p);
    return p;
  }
  std::vector<ObjRef> made;
};

TEST_F(PathMatchingTest, TheSquareGetsOnePointWhereTheOtherHasItsTopMiddle) {
  const ObjRef plain = Keep(ef::Square(0, 0, 100, 100));
  const ObjRef extra = Keep(Polygon({P(0, 0), P(100, 0), P(100, 100), P(50, 100), P(0, 100)}));
  const ObjRef characters[] = {Keep(ObjectNew(kClassTagDict)), Keep(ObjectNew(kClassTagDict))};
  std::vector<ObjRef> announced;
  ASSERT_TRUE(PathsMakeCompatible({plain, extra}, {characters[0], characters[1]},
                                  [&](ObjRef c) { announced.push_back(c); }));
  EXPECT_EQ(OnCurves(plain), OnCurves(extra));
  EXPECT_EQ(PathCountTriples(extra), 5);
  EXPECT_EQ(announced, std::vector<ObjRef>{characters[0]}) << "only the path that changed";
}

TEST_F(PathMatchingTest, SeventeenPathsAndSinglePointPathsAreDeclined) {
  std::vector<ObjRef> many;
  for (int i = 0; i < 17; ++i) many.push_back(Keep(ef::Square(0, 0, 100 + i, 100)));
  EXPECT_FALSE(PathsMakeCompatible(many, {}));
  for (ObjRef p : many) EXPECT_EQ(PathCountTriples(p), 4);
  const ObjRef dot = Keep(ObjectNew(kClassCubicPath));
  PathMoveto(dot, ef::U(5), ef::U(5));
  EXPECT_FALSE(PathsMakeCompatible({dot, Keep(ObjectNew(kClassCubicPath))}, {}));
}

TEST_F(PathMatchingTest, AFeatureFoundTwiceAtAgreeingPlacesWeighsItsSquare) {
  MatchTable t;
  t.paths = {Keep(ef::Square(0, 0, 100, 100)), Keep(ef::Square(0, 0, 200, 100))};
  t.path_count = 2;
  ASSERT_TRUE(MatchTableBuild(t));
  // The leftward turn marks the two right corners of both; the rightward turn only the last
  // corner; the box edge at y 0 holds two corners of each, a third of the length apart.
  EXPECT_EQ(t.weights[2], 100);
  EXPECT_EQ(t.weights[3], 10);
  EXPECT_EQ(t.weights[4], 64);
  MatchTableFree(t);
}

TEST(FeatureScore, AgreeingFeaturesAddOppositesTakeOffAndPositionCounts) {
  MatchTable t;
  t.weights = DefaultFeatureWeights();
  t.step = 0x4000;  // a quarter
  const int16_t exact_position = 2 * (4 + 8);
  const struct {
    uint32_t reference, candidate;
    int32_t relative, absolute;
    int32_t score;
  } cases[] = {
      {kFeatureTop, kFeatureTop, 0, 0, 10 + exact_position},
      {kFeatureTop, kFeatureBottom, 0, 0, -40 + exact_position},
      {kFeatureFlat, kFeatureSteep, 0, 0, -80 + exact_position},
      {kFeatureInUp, kFeatureInDown, 0, 0, -20 + exact_position},
      {kFeatureReversal, kFeatureReversal | kFeatureBoxLeft, 0, 0, 10 + exact_position},
      {0, 0, 0x3000, 0, 4 + (4 + 8)},              // within a step, not within half
      {0, 0, 0x9000, 0, -4 - 16 + (4 + 8)},        // more than two steps ahead
      {0, 0, -0x9000, -0x9000, 0},                  // behind counts nothing against
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FeatureScore(t, c.reference, c.candidate, c.relative, c.absolute), c.score)
        << std::hex << c.reference << " " << c.candidate << " " << c.relative;
  }
}

}  // namespace
}  // namespace path_matching_test
