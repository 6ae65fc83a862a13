#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fontlib/font/mm_design.h"

namespace fontlib {
namespace {

std::vector<std::string> Names(const MM_DESIGN& d) {
  std::vector<std::string> names;
  for (int32_t m = 0; m < d.masterCount; ++m) names.emplace_back(d.masters[m].name);
  return names;
}

TEST(MMDesign, ShortNames) {
  struct Case {
    const char* name;
    const char* expected;
  } cases[] = {{"WEIGHT", "Wt"}, {"width", "Wd"}, {"OpticalSize", "Op"}, {"Serif", "Sr"},
               {"Slant", "Sl"},  {"x", "x"}};
  for (const Case& c : cases) {
    char out[6];
    EXPECT_STREQ(MMAxisShortName(out, c.name), c.expected) << c.name;
  }
}

TEST(MMDesign, AddingAxesDoublesAndNamesTheMasters) {
  MM_DESIGN d;
  EXPECT_EQ(Names(d), (std::vector<std::string>{"Untitled"}));
  ASSERT_TRUE(d.AddAxis("Weight"));
  EXPECT_EQ(Names(d), (std::vector<std::string>{"Wt0 ", "Wt1 "}));
  ASSERT_TRUE(d.AddAxis("Width"));
  EXPECT_EQ(Names(d), (std::vector<std::string>{"Wt0 Wd0 ", "Wt1 Wd0 ", "Wt0 Wd1 ", "Wt1 Wd1 "}));
  EXPECT_EQ(d.masters[3].ordinal, 4);
  EXPECT_EQ(d.FindAxis("WIDTH"), 1);
  EXPECT_EQ(d.FindAxis("Slant"), -1);
  POINT pairs[16];
  ASSERT_EQ(d.MasterPairsAlongAxis(1, pairs), 2);
  EXPECT_TRUE(pairs[0].IsEqual(POINT(0, 2)));
  EXPECT_TRUE(pairs[1].IsEqual(POINT(1, 3)));
}

TEST(MMDesign, AxesBeyondWhatSixteenMastersHoldAreRefused) {
  MM_DESIGN d;
  ASSERT_TRUE(d.AddAxis("Weight"));
  ASSERT_TRUE(d.AddAxis("Width"));
  ASSERT_TRUE(d.AddAxis("Optical size"));
  ASSERT_TRUE(d.AddAxis("Serif"));
  EXPECT_EQ(d.masterCount, 16);
  EXPECT_FALSE(d.AddAxis("Fifth"));
  MM_DESIGN nine;
  nine.AddAxis("Weight");
  for (int i = 0; i < 7; ++i) nine.AddMaster(MM_COORDS());
  ASSERT_EQ(nine.masterCount, 9);
  EXPECT_FALSE(nine.AddAxis("Width"));  // 18 masters would not fit
  EXPECT_EQ(nine.axisCount, 1);
  EXPECT_EQ(nine.masterCount, 9);
  EXPECT_EQ(nine.axes[1], nullptr);
}

TEST(MMDesign, RemovingAxes) {
  MM_DESIGN d;
  d.AddAxis("Weight");
  d.AddAxis("Width");
  EXPECT_EQ(d.RemoveAxis(0), 2);
  d.RemoveMastersAtAxisEnd(0);
  EXPECT_EQ(Names(d), (std::vector<std::string>{"Wd0 ", "Wd1 "}));
  EXPECT_STREQ(d.axes[0]->name, "Width");
  d.RemoveAxis(0);
  d.RemoveMastersAtAxisEnd(0);
  EXPECT_EQ(Names(d), (std::vector<std::string>{"Untitled"}));
  EXPECT_EQ(d.axisCount, 0);
  EXPECT_EQ(d.RemoveAxis(0), 0);
}

TEST(MMDesign, DesignMapsAndWeights) {
  MM_DESIGN d;
  d.AddAxis("Weight");
  d.AddAxis("Width");
  EXPECT_DOUBLE_EQ(d.DesignToNormalized(0, 500), 0.5);
  EXPECT_DOUBLE_EQ(d.DesignToNormalized(0, 1500), 1.5);
  EXPECT_DOUBLE_EQ(d.NormalizedToDesign(0, 0.25), 250);
  EXPECT_DOUBLE_EQ(d.AxisUserMap(0, 0.3333), 0.333);
  EXPECT_DOUBLE_EQ(d.AxisUserMap(3, 0.5), 0.0);
  MM_DESIGN extreme;  // a stored map spanning the whole int range: no overflow between its ends
  extreme.AddAxis("Weight");
  ITEMARRAY<POINT>& map = extreme.axes[0]->userMap;
  map.count = 0;
  *map.At(0) = POINT(INT32_MIN, INT32_MIN);
  *map.At(1) = POINT(INT32_MAX, INT32_MAX);
  EXPECT_DOUBLE_EQ(extreme.AxisUserMap(0, 1e12), INT32_MAX / 1000.0);
  EXPECT_DOUBLE_EQ(extreme.AxisUserMap(0, 0.0), 0.0);
  MM_COORDS c;
  c.values[0] = 250;
  c.values[1] = 750;
  MM_WEIGHTS w;
  d.WeightsFromCoordinates(c, &w);
  EXPECT_EQ(w.masters, 4);
  EXPECT_DOUBLE_EQ(w.x[0], 0.75 * 0.25);
  EXPECT_DOUBLE_EQ(w.x[3], 0.25 * 0.75);
  EXPECT_DOUBLE_EQ(w.y[1], 0.25 * 0.25);
  MM_COORDS back;
  d.InstanceCoordinates(w, &back);
  EXPECT_NEAR(back.values[0], 250, 1e-9);
  EXPECT_NEAR(back.values[1], 750, 1e-9);
}

TEST(MMDesign, InstanceNames) {
  MM_DESIGN d;
  d.AddAxis("Weight");
  d.AddAxis("Width");
  MM_COORDS c;
  c.values[0] = 600;
  c.values[1] = 400;
  MM_WEIGHTS w;
  d.WeightsFromCoordinates(c, &w);
  char name[64];
  d.InstanceFontName(name, sizeof name, "Sans", w, " ");
  EXPECT_STREQ(name, "Sans_600 wt 400 wd");
  d.InstanceFontName(name, sizeof name, nullptr, w, " ");
  EXPECT_STREQ(name, "600 wt 400 wd");
  MM_DESIGN single;
  single.InstanceFontName(name, sizeof name, "Sans", w, " ");
  EXPECT_STREQ(name, "Sans");
}

TEST(MMDesign, CountsOutsideTheRecordsAreHeldToThem) {
  // The counts are public fields: every loop stays within the 16 master and 4 axis slots.
  for (int32_t count : {40, 17, -3, 0}) {
    MM_DESIGN d;
    d.AddAxis("Weight");
    d.masterCount = count;
    d.axisCount = count;
    int32_t expected = count > 16 ? 16 : 1;
    EXPECT_EQ(d.Masters(), expected) << count;
    MM_WEIGHTS w;
    MM_COORDS at;
    d.WeightsFromCoordinates(at, &w);
    EXPECT_EQ(w.masters, expected) << count;
    d.InstanceCoordinates(w, &at);
    POINT pairs[16];
    EXPECT_LE(d.MasterPairsAlongAxis(0, pairs), 16) << count;
    EXPECT_EQ(d.MasterPairsAlongAxis(9, pairs), 0) << count;
    char name[64];
    d.InstanceFontName(name, sizeof name, "Base", w, " ");
    d.RemoveMastersAtAxisEnd(0);
    EXPECT_LE(d.masterCount, 16) << count;
    MM_DESIGN copy;
    d.masterCount = count;
    copy.Assign(d);
    EXPECT_EQ(copy.masterCount, expected) << count;
    EXPECT_FALSE(copy.AddMaster(MM_COORDS()) && copy.masterCount > 16) << count;
  }
}

TEST(MMDesign, AssignCopiesAxesAndClearsUnusedMasters) {
  MM_DESIGN source;
  source.AddAxis("Weight");
  source.axes[0]->userMap.At(2)->x = 7;
  MM_DESIGN copy;
  copy.AddAxis("Width");
  copy.AddAxis("Weight");
  copy.Assign(source);
  EXPECT_EQ(copy.axisCount, 1);
  EXPECT_EQ(copy.masterCount, 2);
  EXPECT_NE(copy.axes[0], source.axes[0]);
  EXPECT_STREQ(copy.axes[0]->shortName, "Wt");
  EXPECT_EQ(copy.axes[0]->userMap.count, 3);
  EXPECT_EQ(copy.masters[3].name[0], 0);
  EXPECT_EQ(copy.axes[1], nullptr);
}

}  // namespace
}  // namespace fontlib
