// Hint clusters: grouping values within a tolerance, ordering by count, means, nearest
// lookups, the font's clusters by type, transforms, and clusters kept in a saved document.
#include <gtest/gtest.h>

#include <vector>

#include "model/document/characters.h"
#include "model/hints/clusters.h"
#include "runtime/collections/arrays.h"
#include "runtime/core/atom.h"
#include "runtime/io/database.h"
#include "runtime/numeric/xform.h"
#include "tests/model/hints/hint_test_support.h"
#include "tests/model/object_stream_support.h"

namespace {

struct Expected {
  double low, high;
  int count;
};

void ExpectElements(ObjRef cluster, const std::vector<Expected>& expected) {
  ASSERT_EQ(ArrayGetCount(cluster), static_cast<int32_t>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    ClusterElement e;
    ASSERT_TRUE(GetNdxCluster(cluster, static_cast<int32_t>(i), &e));
    EXPECT_EQ(e.low, U(expected[i].low)) << "element " << i;
    EXPECT_EQ(e.high, U(expected[i].high)) << "element " << i;
    EXPECT_EQ(e.count, expected[i].count) << "element " << i;
    EXPECT_EQ(ArrayGetCount(e.members), expected[i].count) << "element " << i;
  }
}

class ClusterTest : public ::testing::Test {
 protected:
  void SetUp() override { font_ = NewFontWithEm(1000); }
  void TearDown() override { Release(font_); }
  ObjRef font_ = kNullObject;
};

TEST_F(ClusterTest, ValuesGroupWithinToleranceMostCommonFirst) {
  struct Case {
    const char* name;
    std::vector<double> added;
    std::vector<Expected> expected;
  };
  const Case cases[] = {
      {"three and one", {150, 100, 100, 100}, {{100, 100, 3}, {150, 150, 1}}},
      {"within half the tolerance", {100, 109}, {{100, 109, 2}}},
      {"just outside half the tolerance", {100, 110.5}, {{110.5, 110.5, 1}, {100, 100, 1}}},
      {"later group overtakes", {50, 80, 80}, {{80, 80, 2}, {50, 50, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ObjRef cluster = Retain(ObjectNew(kClassCluster));
    for (double v : c.added) ClusterAddValue(cluster, U(v), ClusterTolerance(U(1000), 0));
    ExpectElements(cluster, c.expected);
    Release(cluster);
  }
}

TEST_F(ClusterTest, MeansAndMissingElements) {
  FontClusterAdd(font_, U(100), 0);
  FontClusterAdd(font_, U(109), 0);
  EXPECT_EQ(GetClusterMean(font_, 0, 0), U(104.5));
  EXPECT_EQ(GetClusterMean(font_, 0, 1), static_cast<Fixed>(0xFFFF0000));
  EXPECT_EQ(GetClusterMean(font_, 3, 0), static_cast<Fixed>(0xFFFF0000));
  EXPECT_EQ(HintClusterValue(kNullObject, 0), static_cast<Fixed>(0xFFFF0000));
  EXPECT_EQ(FontSnapToCluster(font_, U(101), 0), U(104.5));
  EXPECT_EQ(FontSnapToCluster(font_, U(200), 0), U(200));
}

TEST_F(ClusterTest, RemovingKeepsTheStatisticsOfTheRest) {
  const ObjRef cluster = GetClustersOfTypeOf(font_, 1);
  for (double v : {100.0, 104.0, 108.0, 300.0}) FontClusterAdd(font_, U(v), 1);
  FontClusterRemove(font_, U(108), 1);  // the high member: extent recomputed
  ExpectElements(cluster, {{100, 104, 2}, {300, 300, 1}});
  EXPECT_EQ(GetClusterMean(font_, 1, 0), U(102));
  FontClusterRemove(font_, U(300), 1);  // last member: the element goes
  ExpectElements(cluster, {{100, 104, 2}});
  FontClusterRemove(font_, U(500), 1);  // nothing near: unchanged
  ExpectElements(cluster, {{100, 104, 2}});
  FontClusterRemove(font_, U(100), 1);
  FontClusterRemove(font_, U(104), 1);
  ExpectElements(cluster, {});
}

// A width removed that the element never held (a hint set's widths out of step with the
// clusters) leaves the element as it is: its count keeps matching its members, so the font
// still saves and reads back.
TEST_F(ClusterTest, RemovingAValueTheElementNeverHeldLeavesItWhole) {
  const ObjRef cluster = GetClustersOfTypeOf(font_, 1);
  for (double v : {100.0, 104.0}) FontClusterAdd(font_, U(v), 1);
  FontClusterRemove(font_, U(102), 1);  // near the element, but not one of its members
  ExpectElements(cluster, {{100, 104, 2}});
  EXPECT_EQ(GetClusterMean(font_, 1, 0), U(102));
  const ObjRef copy = LoadFromBytes(SaveToBytes(font_));
  ASSERT_NE(copy, kNullObject) << "the saved font reads back";
  ExpectElements(GetClustersOfTypeOf(copy, 1), {{100, 104, 2}});
  Release(copy);
  FontClusterRemove(font_, U(104), 1);  // a member still goes as before
  ExpectElements(cluster, {{100, 100, 1}});
}

// The means move as values arrive: 109 went to the element of 100, whose mean then fell to
// 99.5, so the element of 118 is nearer to it now. Removing 109 takes it from the element
// that holds it and leaves the nearer one whole.
TEST_F(ClusterTest, RemovingAValueTakesItFromTheElementThatHoldsIt) {
  const ObjRef cluster = GetClustersOfTypeOf(font_, 1);
  for (double v : {100.0, 109.0, 95.0, 94.0, 118.0}) FontClusterAdd(font_, U(v), 1);
  ExpectElements(cluster, {{94, 109, 4}, {118, 118, 1}});
  FontClusterRemove(font_, U(109), 1);
  ExpectElements(cluster, {{94, 100, 3}, {118, 118, 1}});
  EXPECT_EQ(GetClusterMean(font_, 1, 1), U(118));
}

TEST_F(ClusterTest, RemovalReordersByCount) {
  const ObjRef cluster = GetClustersOfTypeOf(font_, 0);
  for (double v : {100.0, 100.0, 200.0, 200.0, 200.0}) FontClusterAdd(font_, U(v), 0);
  ExpectElements(cluster, {{200, 200, 3}, {100, 100, 2}});
  FontClusterRemove(font_, U(200), 0);
  FontClusterRemove(font_, U(200), 0);
  ExpectElements(cluster, {{100, 100, 2}, {200, 200, 1}});
}

TEST_F(ClusterTest, ToleranceByType) {
  const double expected[] = {20, 20, 40, 40, 50, 50, 30, 50, 50, 50, 50, 50, 0, 0};
  for (int type = 0; type < 14; ++type) {
    EXPECT_EQ(ClusterTolerance(U(1000), type), U(expected[type])) << "type " << type;
  }
}

TEST_F(ClusterTest, NearestIsStrictlyWithinHalfTheWidthPlusOneUnit) {
  const ObjRef cluster = Retain(ObjectNew(kClassCluster));
  EXPECT_EQ(ClusterFindNearest(cluster, U(3), U(10)), 0);  // empty: the count
  ClusterAddValue(cluster, U(100), 0);
  ClusterAddValue(cluster, U(100), 0);
  ClusterAddValue(cluster, U(110), 0);
  struct Case {
    double value, width;
    int32_t index;
  };
  const Case cases[] = {
      {104.9, 10, 0},  {95.1, 10, 0}, {94.99, 10, 2}, {105, 10, 0},  // tie: the first wins
      {105.01, 10, 1}, {115, 10, 1},  {115.01, 10, 2}, {100, -10, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClusterFindNearest(cluster, U(c.value), U(c.width)), c.index) << c.value;
  }
  Release(cluster);
}

TEST_F(ClusterTest, OrderFollowsHowCommonEachWidthIs) {
  const ObjRef character = Retain(NewChar(kClassOutlineCharacter, 65, font_));
  EXPECT_TRUE(ClusterOrder(character, U(10), U(90), 0));  // no clusters yet
  EXPECT_TRUE(ClusterOrder(character, U(90), U(10), 0));
  for (double v : {80.0, 80.0, 40.0}) FontClusterAdd(font_, U(v), 0);
  EXPECT_TRUE(ClusterOrder(character, U(81), U(40), 0));
  EXPECT_FALSE(ClusterOrder(character, U(40), U(81), 0));
  EXPECT_TRUE(ClusterOrder(character, U(40), U(500), 0));  // unknown widths come last
  Release(character);
}

TEST_F(ClusterTest, TypesAreMadeOnDemand) {
  const ObjRef clusters = FontGetClusters(font_);
  EXPECT_EQ(ArrayGetCount(clusters), 0);
  const ObjRef seventh = GetClustersOfTypeOf(font_, 7);
  ASSERT_EQ(ArrayGetCount(clusters), 8);
  for (uint16_t i = 0; i < 8; ++i) {
    const ObjRef c = OidArrayGet(clusters, i);
    ASSERT_NE(c, kNullObject);
    EXPECT_TRUE(IsClass(c, kClassCluster));
    EXPECT_EQ(ArrayGetCount(c), 0);
  }
  EXPECT_EQ(OidArrayGet(clusters, 7), seventh);
  EXPECT_EQ(GetClustersOfTypeOf(font_, 2), OidArrayGet(clusters, 2));
  EXPECT_EQ(FontGetClusters(font_), clusters);
}

TEST_F(ClusterTest, MainMeansAscending) {
  EXPECT_EQ(FontMainClusterMeans(font_, 9), kNullObject);
  for (double v : {700.0, 700.0, 700.0, 500.0, 500.0, 900.0}) FontClusterAdd(font_, U(v), 9);
  ObjRef means = FontMainClusterMeans(font_, 9);
  ASSERT_NE(means, kNullObject);
  ASSERT_EQ(ArrayGetCount(means), 2);
  Fixed a = 0, b = 0;
  ArrayGetItem(means, 0, &a);
  ArrayGetItem(means, 1, &b);
  EXPECT_EQ(a, U(500));
  EXPECT_EQ(b, U(700));
  SendFree(means);
  const ObjRef one = Retain(ObjectNew(kClassCluster));
  ClusterAddValue(one, U(42), 0);
  means = ClusterSortedMeans(one);
  EXPECT_EQ(ArrayGetCount(means), 1);
  SendFree(means);
  Release(one);
}

TEST_F(ClusterTest, TransformMapsExtentsMembersAndSum) {
  const ObjRef cluster = GetClustersOfTypeOf(font_, 5);
  for (double v : {100.0, 110.0}) FontClusterAdd(font_, U(v), 5);
  XformRecord scale;
  XformSetScale(scale, U(1), U(2));
  Send(cluster, kMsgTransform, &scale);
  ExpectElements(cluster, {{200, 220, 2}});
  EXPECT_EQ(GetClusterMean(font_, 5, 0), U(210));
}

TEST_F(ClusterTest, SavedAndReadBack) {
  for (double v : {100.0, 100.0, 150.0}) FontClusterAdd(font_, U(v), 0);
  FontClusterAdd(font_, U(700), 9);
  const std::vector<uint8_t> bytes = SaveToBytes(font_);
  const ObjRef copy = LoadFromBytes(bytes);
  ASSERT_NE(copy, kNullObject);
  ExpectElements(GetClustersOfTypeOf(copy, 0), {{100, 100, 2}, {150, 150, 1}});
  EXPECT_EQ(GetClusterMean(copy, 9, 0), U(700));
  EXPECT_EQ(SaveToBytes(copy), bytes);
  Release(copy);
}

TEST_F(ClusterTest, ReadingRejectsACountThatDisagreesWithTheMembers) {
  const ObjRef cluster = GetClustersOfTypeOf(font_, 0);
  FontClusterAdd(font_, U(100), 0);
  ClusterElement e;
  ASSERT_TRUE(GetNdxCluster(cluster, 0, &e));
  e.count = 40;  // claims more members than it holds
  PutNdxCluster(cluster, 0, e);
  const std::vector<uint8_t> bytes = SaveToBytes(font_);
  EXPECT_EQ(FailureOf([&] { Release(LoadFromBytes(bytes)); }), kErrDatabaseFormat);
}

}  // namespace
