/*
 * Adds design axes to multiple master fonts and removes them, checking that outlines, guides, stem
 * values, instance weights and style words stay in step with the axis list. AxisFont gives each
 * master different numbers, so a result shows which source master, or which blend of two, it came
 * from. A test changes the axes through the font, then reads the parts back master by master.
 * Refused calls must return 0 and leave the master counts alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "font_fixtures.h"
#include "fontlib/font/font.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "recipe_fixtures.h"

namespace fontlib {
namespace {

std::string WordOrNull(const char* s) { return s != nullptr ? s : "<null>"; }

// x of the box's second corner in master m (the fixture box moves by 10 per master).
int32_t CornerX(const GLYPH* g, int32_t m) { return g->GetNode(1)->Point(g->masters, m, 0).x; }

int32_t GuideAt(const FONT& font, int32_t m) { return font.designMap->horizontal->Get(0)[m].position; }

// A font of the given axes (each with the design map 0..1000 unless changed) whose glyph
// "a" is a box, with one font-level guide and one StemSnapH value per master.
struct AxisFont {
  // Axes come first because Masters() sizes the glyph, the guide set and the loop below: each
  // added axis doubles the count, so two names give 4 masters and four give 16.
  explicit AxisFont(std::initializer_list<const char*> axes) {
    for (const char* name : axes) font.design->AddAxis(name);
    const int32_t n = font.design->Masters();
    GLYPH* a = testing::AppendNamed(font, "a", {0x61}, 500, n);
    testing::AddBox(a, 0, 0, 100, 500);
    font.designMap = new HINTS2(n);
    GUIDE guides[16];
    font.info.stemSnapHCount = 1;
    for (int32_t m = 0; m < n; ++m) {
      // Two axes give guides at 10, 20, 30, 40 and, one line down, stems of 80, 100, 120, 140.
      guides[m].position = static_cast<int16_t>(10 * (m + 1));
      font.masters.records[m].stemSnapH[0] = 80 + 20 * m;
    }
    // The 1 counts guides, not masters: one guide takes n consecutive positions, and GuideAt picks
    // among them by master.
    font.designMap->horizontal->Append(guides, 1);
  }
  void SetInstance(double c0, double c1) {
    MM_COORDS c;
    c.values[0] = c0;
    c.values[1] = c1;
    font.design->WeightsFromCoordinates(c, &font.info.weights);
  }
  MM_COORDS Instance() const {
    MM_COORDS c;
    font.design->InstanceCoordinates(font.info.weights, &c);
    return c;
  }
  FONT font{0};
};

TEST(FontAxes, AddAxisDoublesEveryMasterPart) {
  AxisFont t({"Weight"});
  t.SetInstance(700, 0);
  GLYPH* masked = testing::AppendNamed(t.font, "b", {}, 500, 2);
  testing::AddBox(masked, 0, 0, 50, 50);
  masked->SwapMask(0);  // the outline now sits in the mask slot
  ASSERT_EQ(t.font.AddAxis("Width"), 1);
  EXPECT_EQ(t.font.design->Masters(), 4);
  const GLYPH* a = t.font.GetGlyph(0);
  ASSERT_EQ(a->masters, 4);
  EXPECT_EQ(CornerX(a, 0), 100);
  EXPECT_EQ(CornerX(a, 1), 110);
  EXPECT_EQ(CornerX(a, 2), 100);  // master i + n repeats master i
  EXPECT_EQ(CornerX(a, 3), 110);
  const GLYPH* b = t.font.GetGlyph(1);
  // AddAxis has brought the outline back from the mask slot: the flag is 0 and the box's four
  // nodes are in place, with 50 + 10 as the corner in master 3.
  EXPECT_EQ(b->maskFlag, 0u);
  ASSERT_EQ(b->nodeCount, 4);
  EXPECT_EQ(CornerX(b, 3), 60);
  ASSERT_EQ(t.font.designMap->masters, 4);
  EXPECT_EQ(GuideAt(t.font, 2), 10);
  EXPECT_EQ(GuideAt(t.font, 3), 20);
  EXPECT_EQ(t.font.masters.records[2].stemSnapH[0], 80);
  EXPECT_EQ(t.font.masters.records[3].stemSnapH[0], 100);
  MM_COORDS c = t.Instance();
  EXPECT_NEAR(c.values[0], 700, 1e-9);  // the instance keeps its weight
  EXPECT_NEAR(c.values[1], 0, 1e-9);
  EXPECT_EQ(WordOrNull(t.font.info.widthWord), "All");
  EXPECT_EQ(t.font.modified, 1);
}

// The lower-case name still counts as the weight axis: the class becomes 0 and the word "All".
TEST(FontAxes, AddWeightAxisToASingleMasterFont) {
  FONT font(0);
  testing::AppendNamed(font, "a");
  ASSERT_EQ(font.AddAxis("weight"), 1);
  EXPECT_EQ(font.design->Masters(), 2);
  EXPECT_EQ(font.GetGlyph(0)->masters, 2);
  EXPECT_EQ(font.info.weightClass, 0);
  EXPECT_EQ(WordOrNull(font.info.weightWord), "All");
}

TEST(FontAxes, AddAxisRefusedWhenMastersCannotDouble) {
  AxisFont full({"Weight", "Width", "Optical size", "Serif"});
  ASSERT_EQ(full.font.design->Masters(), 16);
  EXPECT_EQ(full.font.AddAxis("Extra"), 0);
  AxisFont nine({"Weight", "Width", "Optical size"});
  // The design gets a ninth master while the glyph keeps 8, so doubling would need 18; the checks
  // below see that the refused call touched neither.
  nine.font.design->AddMaster(MM_COORDS());
  ASSERT_EQ(nine.font.design->Masters(), 9);
  EXPECT_EQ(nine.font.AddAxis("Extra"), 0);
  EXPECT_EQ(nine.font.design->Axes(), 3);
  EXPECT_EQ(nine.font.GetGlyph(0)->masters, 8);
  EXPECT_EQ(nine.font.modified, 0);
}

TEST(FontAxes, RemoveAxisFixesItAtThePosition) {
  // Masters 0 (0,0), 1 (1,0), 2 (0,1), 3 (1,1); corners 100, 110, 120, 130.
  AxisFont t({"Weight", "Width"});
  // With the weight axis mapped to 200..900, position 0.5 means design value 550 rather than 500,
  // which tells the two scales apart.
  t.font.design->designMaps[0][0] = DesignMapPoint{200, 0};
  t.font.design->designMaps[0][1] = DesignMapPoint{900, 1};
  t.SetInstance(400, 250);
  MM_INSTANCE named{{550, 800, 0, 0}, "Named"};
  t.font.instances.Append(&named, 1);
  AXIS_RECORD records[2] = {};
  records[1].bytes[0] = 1;
  t.font.axisRecords.Append(records, 2);
  ASSERT_EQ(t.font.RemoveAxis(0, 0.5), 1);
  EXPECT_EQ(t.font.design->Axes(), 1);
  EXPECT_EQ(t.font.design->Masters(), 2);
  const GLYPH* a = t.font.GetGlyph(0);
  ASSERT_EQ(a->masters, 2);
  EXPECT_EQ(CornerX(a, 0), 105);  // between masters 0 and 1
  EXPECT_EQ(CornerX(a, 1), 125);  // between masters 2 and 3
  ASSERT_EQ(t.font.designMap->masters, 2);
  // Guides 10 and 20 meet at 15, guides 30 and 40 at 35; the stems 80, 100 and 120, 140 blend to
  // 90 and 130 in the same way.
  EXPECT_EQ(GuideAt(t.font, 0), 15);
  EXPECT_EQ(GuideAt(t.font, 1), 35);
  EXPECT_EQ(t.font.masters.records[0].stemSnapH[0], 90);
  EXPECT_EQ(t.font.masters.records[1].stemSnapH[0], 130);
  // v = 200 + R(700 * 0.5) = 550: DemiBold.
  EXPECT_EQ(t.font.info.weightClass, 600);
  EXPECT_EQ(WordOrNull(t.font.info.weightWord), "DemiBold");
  EXPECT_NEAR(t.Instance().values[0], 250, 1e-9);  // the width stays
  EXPECT_DOUBLE_EQ(t.font.instances.data[0].coords[0], 800);
  ASSERT_EQ(t.font.axisRecords.count, 1);
  EXPECT_EQ(t.font.axisRecords.data[0].bytes[0], 1);

  AxisFont w({"Weight", "Width"});
  // Removing the second axis pairs masters 0 with 2 and 1 with 3, where the first axis paired
  // neighbours; master 1 becomes 110 + (130 - 110) / 4 = 115.
  ASSERT_EQ(w.font.RemoveAxis(1, 0.25), 1);
  EXPECT_EQ(CornerX(w.font.GetGlyph(0), 0), 105);  // 100 + (120 - 100) / 4
  EXPECT_EQ(CornerX(w.font.GetGlyph(0), 1), 115);
  EXPECT_EQ(WordOrNull(w.font.info.widthWord), "Condensed");  // v = 250
}

TEST(FontAxes, RemoveAxisWithoutThatAxisChangesNothing) {
  FONT plain(0);
  testing::AppendNamed(plain, "a");
  EXPECT_EQ(plain.RemoveAxis(0, 0.5), 0);
  AxisFont t({"Weight"});
  EXPECT_EQ(t.font.RemoveAxis(1, 0.5), 0);
  EXPECT_EQ(t.font.RemoveAxis(-1, 0.5), 0);
  EXPECT_EQ(t.font.design->Masters(), 2);
  EXPECT_EQ(t.font.GetGlyph(0)->masters, 2);
}

}  // namespace
}  // namespace fontlib
