// Blue zones: insertion with the zone gap, building from the alignment clusters, the blue
// scale, and the alignment clusters a character's outline keeps up to date.
#include <gtest/gtest.h>

#include <vector>

#include "model/document/characters.h"
#include "model/document/fonts.h"
#include "model/hints/blue_zones.h"
#include "model/hints/clusters.h"
#include "model/paths/path_bounds_memo.h"
#include "model/paths/point_array.h"
#include "runtime/core/atom.h"
#include "runtime/numeric/em_units.h"
#include "runtime/numeric/xform.h"
#include "tests/model/hints/hint_test_support.h"
#include "tests/model/object_stream_support.h"

namespace {

struct Zone {
  uint32_t kind;
  double low, high;
};

void ExpectZones(ObjRef zones, const std::vector<Zone>& expected) {
  ASSERT_EQ(ArrayGetCount(zones), static_cast<int32_t>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    const BlueZoneRecord z = BlueZoneAt(zones, static_cast<int32_t>(i));
    EXPECT_EQ(z.kind, expected[i].kind) << "zone " << i;
    EXPECT_EQ(z.low, U(expected[i].low)) << "zone " << i;
    EXPECT_EQ(z.high, U(expected[i].high)) << "zone " << i;
  }
}

class BlueZoneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEmUnitScales();  // 125 font units, 1000 internal: the zone gap is 0.375
    font_ = NewFontWithEm(125);
  }
  void TearDown() override {
    for (ObjRef c : chars_) Release(c);
    Release(font_);
  }
  ObjRef Letter(char c, double bottom, double top) {
    const ObjRef ch = Retain(NewChar(kClassOutlineCharacter, static_cast<uint8_t>(c), font_));
    AddRectangle(ch, 5, bottom, 50, top);
    chars_.push_back(ch);
    CharUpdateAlignmentClusters(ch);
    return ch;
  }
  ObjRef Zones() { return TagObject(font_, kTagYZones); }
  ObjRef font_ = kNullObject;
  std::vector<ObjRef> chars_;
};

TEST_F(BlueZoneTest, InsertionKeepsTheGapAndClipsOnlyTheNewZone) {
  const ObjRef zones = Retain(ObjectNew(kClassBlueZone));
  struct Case {
    Zone zone;
    bool inserted;
    Zone stored;
  };
  const Case cases[] = {
      {{2, -1, 1}, true, {2, -1, 1}},
      {{1, 60, 62}, true, {1, 60, 62}},
      {{1, 61, 70}, true, {1, 62.375, 70}},          // after the last: low raised
      {{0, -20, 61.5}, true, {0, -20, -1.375}},      // before the first: high lowered
      {{1, 30, 30}, true, {1, 29.875, 30.125}},      // zero height: widened by the ratio
      {{1, 30.2, 30.3}, false, {1, 30.5, 30.3}},     // squeezed out between neighbours
      {{1, 59.8, 65}, false, {1, 59.8, 59.625}},
  };
  for (const Case& c : cases) {
    BlueZoneRecord z{c.zone.kind, U(c.zone.low), U(c.zone.high)};
    EXPECT_EQ(BlueZonesInsert(zones, z), c.inserted) << c.zone.low;
    EXPECT_EQ(z.low, U(c.stored.low)) << c.zone.low;
    EXPECT_EQ(z.high, U(c.stored.high)) << c.zone.low;
  }
  ExpectZones(zones, {{0, -20, -1.375}, {2, -1, 1}, {1, 29.875, 30.125}, {1, 60, 62}, {1, 62.375, 70}});
  Release(zones);
}

TEST_F(BlueZoneTest, BuiltFromTheMostCommonAlignmentClusters) {
  ObjRef none = kNullObject;
  FontBuildBlueZones(font_, &none);  // no clusters yet: no zones
  EXPECT_EQ(ArrayGetCount(none), 0);
  SendFree(none);

  Letter('H', 0, 87.5);
  Letter('x', 0, 62.5);
  Letter('p', -25, 62.5);
  Letter('d', 0, 93.75);
  Letter('b', 0, 95);
  ExpectZones(Zones(), {{0, -25.125, -24.875},
                        {2, -0.125, 0.125},
                        {1, 62.375, 62.625},
                        {1, 87.375, 87.625},
                        {1, 93.75, 95}});
  EXPECT_EQ(TagReal(font_, kTagBlueScale), U(2.75));  // 22/1000 of the em beats every zone
}

TEST_F(BlueZoneTest, ZonesThatClashAreLeftOut) {
  struct Case {
    const char* name;
    std::vector<std::tuple<char, double, double>> letters;
    std::vector<Zone> zones;
  };
  const Case cases[] = {
      {"no baseline letters", {{'g', -20, 50}},
       {{0, -20.125, -19.875}, {2, -0.375, 0.375}, {1, 49.875, 50.125}}},
      {"cap height on the baseline", {{'A', 0, 2}}, {{2, -0.125, 0.125}}},
      {"x-height above the cap height", {{'A', 0, 50}, {'x', 0, 48}},
       {{2, -0.125, 0.125}, {1, 49.875, 50.125}}},
      {"ascender without capitals", {{'b', 0, 90}, {'d', 0, 91}, {'x', 0, 60}},
       {{2, -0.125, 0.125}, {1, 59.875, 60.125}, {1, 90, 91}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Release(font_);
    font_ = NewFontWithEm(125);
    for (const auto& [letter, bottom, top] : c.letters) Letter(letter, bottom, top);
    ExpectZones(Zones(), c.zones);
  }
}

TEST_F(BlueZoneTest, CharactersKeepTheirOwnEntriesInTheClusters) {
  const ObjRef h = Letter('H', 0, 80);
  const ObjRef comma = Letter(',', -10, 10);
  EXPECT_EQ(TagReal(h, kTagPreviousTop), U(80));
  EXPECT_EQ(TagReal(comma, kTagPreviousBottom), U(-10));
  // ',' is outside the sample letters: only the overall clusters hold it.
  EXPECT_EQ(ArrayGetCount(GetClustersOfTypeOf(font_, kClusterAllTops)), 2);
  EXPECT_EQ(ArrayGetCount(GetClustersOfTypeOf(font_, kClusterBaseline)), 1);
  EXPECT_EQ(ArrayGetCount(GetClustersOfTypeOf(font_, kClusterCapHeight)), 1);

  // Unchanged outline: nothing moves.
  CharUpdateAlignmentClusters(h);
  EXPECT_EQ(ArrayGetCount(GetClustersOfTypeOf(font_, kClusterCapHeight)), 1);
  ClusterElement e;
  ASSERT_TRUE(GetNdxCluster(GetClustersOfTypeOf(font_, kClusterCapHeight), 0, &e));
  EXPECT_EQ(e.count, 1);

  // A taller outline replaces the old top.
  AddRectangle(h, 5, 0, 50, 100);
  CharUpdateAlignmentClusters(h);
  ASSERT_TRUE(GetNdxCluster(GetClustersOfTypeOf(font_, kClusterCapHeight), 0, &e));
  EXPECT_EQ(e.count, 1);
  EXPECT_EQ(e.high, U(100));

  // An emptied outline leaves no trace.
  MListDelAll(CompPathList(TagObject(h, kTagPath)));
  CharUpdateAlignmentClusters(h);
  EXPECT_FALSE(TagKnown(h, kTagPreviousTop));
  EXPECT_FALSE(TagKnown(h, kTagPreviousBottom));
  EXPECT_EQ(ArrayGetCount(GetClustersOfTypeOf(font_, kClusterCapHeight)), 0);
  EXPECT_EQ(ArrayGetCount(GetClustersOfTypeOf(font_, kClusterBaseline)), 0);
  EXPECT_EQ(ArrayGetCount(GetClustersOfTypeOf(font_, kClusterAllTops)), 1);
}

// The bounds of unchanged outlines are taken from the update before; edits that keep an
// outline's storage as it was (points moved in place, a component's character or placement
// changed) must still move the clusters, each round after the edit.
TEST_F(BlueZoneTest, ClustersFollowEditsThatKeepTheCountOfPoints) {
  // Characters of the font's own dictionary, where components find them.
  const ObjRef h = FontGetChar(font_, 'H', nullptr, true);
  AddRectangle(h, 5, 0, 50, 80);
  const ObjRef contour = MListAt(CompPathList(TagObject(h, kTagPath)), 0);
  const ObjRef b = FontGetChar(font_, 'B', nullptr, true);
  XformRecord placement{};
  XformSetTranslate(placement, 0, U(10));
  const ObjRef component = NewCharComp(font_, placement, 'H');
  MListInsLast(CompPathList(TagObject(b, kTagPath)), component);
  const auto move = [](ObjRef path, double dy) {
    XformRecord t{};
    XformSetTranslate(t, 0, U(dy));
    Send(path, kMsgTransform, &t);
  };
  struct Round {
    const char* edit;
    double h_move, component_move;
    double h_bottom, h_top, b_bottom, b_top;
  };
  const Round rounds[] = {
      {"none", 0, 0, 0, 80, 10, 90},
      {"the letter's points moved in place", 5, 0, 5, 85, 15, 95},
      {"the same move again", 5, 0, 10, 90, 20, 100},
      {"the component placed higher", 0, 20, 10, 90, 40, 120},
      {"the letter moved back to a shape met before", -10, 0, 0, 80, 30, 110},
  };
  for (const Round& r : rounds) {
    SCOPED_TRACE(r.edit);
    const int32_t count = PointArrayGetCount(contour);
    if (r.h_move != 0) move(contour, r.h_move);
    if (r.component_move != 0) move(component, r.component_move);
    ASSERT_EQ(PointArrayGetCount(contour), count);
    {
      const PathBoundsRound round;
      CharUpdateAlignmentClusters(h);
      CharUpdateAlignmentClusters(b);
    }
    EXPECT_EQ(TagReal(h, kTagPreviousBottom), U(r.h_bottom));
    EXPECT_EQ(TagReal(h, kTagPreviousTop), U(r.h_top));
    EXPECT_EQ(TagReal(b, kTagPreviousBottom), U(r.b_bottom));
    EXPECT_EQ(TagReal(b, kTagPreviousTop), U(r.b_top));
  }
}

TEST_F(BlueZoneTest, FixedZonesStayWhileTheClustersMove) {
  Letter('H', 0, 80);
  const ObjRef zones = Zones();
  BlueZonesSetFlags(zones, kZonesFixed);
  PutReal(font_, kTagBlueScale, 0, U(9));
  Letter('x', 0, 50);
  ExpectZones(zones, {{2, -0.125, 0.125}, {1, 79.875, 80.125}});
  EXPECT_EQ(TagReal(font_, kTagBlueScale), U(9));
  EXPECT_EQ(ArrayGetCount(GetClustersOfTypeOf(font_, kClusterXHeight)), 1);
}

TEST_F(BlueZoneTest, BlueScaleIsTheTallestZoneOrTheFloor) {
  const ObjRef zones = Retain(ObjectNew(kClassBlueZone));
  BlueZoneRecord z{1, U(10), U(14)};
  BlueZonesInsert(zones, z);
  FontComputeBlueScale(font_, zones);
  EXPECT_EQ(TagReal(font_, kTagBlueScale), U(4));
  AtomSetSize(zones, 0);
  FontComputeBlueScale(font_, zones);
  EXPECT_EQ(TagReal(font_, kTagBlueScale), U(2.75));
  Release(zones);
}

TEST_F(BlueZoneTest, TransformAndSaving) {
  Letter('H', 0, 80);
  XformRecord scale;
  XformSetScale(scale, U(1), U(2));
  Send(Zones(), kMsgTransform, &scale);
  ExpectZones(Zones(), {{2, -0.25, 0.25}, {1, 159.75, 160.25}});
  BlueZonesSetFlags(Zones(), kZonesFixed);
  const std::vector<uint8_t> bytes = SaveToBytes(font_);
  const ObjRef copy = LoadFromBytes(bytes);
  ASSERT_NE(copy, kNullObject);
  ExpectZones(TagObject(copy, kTagYZones), {{2, -0.25, 0.25}, {1, 159.75, 160.25}});
  EXPECT_EQ(BlueZonesGetFlags(TagObject(copy, kTagYZones)), kZonesFixed);
  EXPECT_EQ(SaveToBytes(copy), bytes);
  Release(copy);
}

}  // namespace
