#include <gtest/gtest.h>

#include <vector>

#include "font_fixtures.h"
#include "fontlib/font/font.h"
#include "recipe_fixtures.h"

namespace fontlib {
namespace {

struct Letter {
  const char* name;
  int32_t bottom, top;
};

void Build(FONT& font, const std::vector<Letter>& letters) {
  for (const Letter& l : letters) testing::AddBox(testing::AppendNamed(font, l.name), 0, l.bottom, 100, l.top);
}

std::vector<int32_t> Blues(const FONT& font) {
  return {font.masters.records[0].blueValues, font.masters.records[0].blueValues + font.info.blueValuesCount};
}

TEST(FontZones, LatinZones) {
  FONT font(0);
  Build(font, {{"O", -12, 712}, {"x", 0, 500}, {"o", -12, 512}, {"H", 0, 700}, {"p", -210, 500}, {"g", -220, 500}});
  font.MeasureAlignmentZones();
  EXPECT_EQ(Blues(font), (std::vector<int32_t>{-12, 0, 500, 512, 700, 712}));
  ASSERT_EQ(font.info.otherBluesCount, 2);
  EXPECT_EQ(font.masters.records[0].otherBlues[0], -220);
  EXPECT_EQ(font.masters.records[0].otherBlues[1], -210);
  // A font that has BlueValues keeps them.
  font.masters.records[0].blueValues[0] = 5;
  font.MeasureAlignmentZones();
  EXPECT_EQ(font.masters.records[0].blueValues[0], 5);
}

TEST(FontZones, OvershootLimitsAndMerging) {
  struct Case {
    std::vector<Letter> letters;
    std::vector<int32_t> blues;
  } cases[] = {
      {{{"x", 0, 500}, {"o", 0, 700}}, {0, 0, 500, 500}},                  // more than 30 % above: flat value
      {{{"O", -40, 712}, {"H", 0, 700}}, {0, 0, 700, 712}},                // a bottom below -30 is ignored
      {{{"x", 0, 500}, {"y", -200, 480}}, {0, 0}},                         // no round lowercase: no x zone
      {{{"x", 0, 500}, {"o", 0, 520}, {"H", 0, 520}, {"O", 0, 600}}, {0, 0, 500, 600}},  // touching pairs merge
      {{}, {0, 0}},
  };
  for (const Case& c : cases) {
    FONT font(0);
    Build(font, c.letters);
    font.MeasureAlignmentZones();
    EXPECT_EQ(Blues(font), c.blues);
  }
}

TEST(FontZones, VerticalMetrics) {
  FONT font(0);
  Build(font, {{"b", 0, 730}, {"d", 0, 740}, {"q", -220, 500}, {"H", 0, 700}});
  font.masters.records[0].xHeight = 444;
  font.MeasureVerticalMetrics(0, 1 | 2 | 4 | 8);
  EXPECT_EQ(font.masters.records[0].ascender, 740);
  EXPECT_EQ(font.masters.records[0].descender, -220);
  EXPECT_EQ(font.masters.records[0].xHeight, 444);  // no x, y, v or w
  EXPECT_EQ(font.masters.records[0].capHeight, 700);
}

}  // namespace
}  // namespace fontlib
