/*
 * Builds small fonts in memory and checks what FONT::AddSpecialGlyphs leaves behind: glyph order,
 * references by index, widths, hint lists and bounding boxes. The first argument is a set of bits
 * that changes what the call does, so each test passes the value for the behavior it checks. Glyph
 * indices follow the order of the AppendNamed calls until a call inserts or moves glyphs, so later
 * checks look at the new positions.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "font_fixtures.h"
#include "fontlib/font/font.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "recipe_fixtures.h"

namespace fontlib {
namespace {

TEST(SpecialGlyphs, TrueTypeOrderKeepsReferences) {
  FONT font(0);
  font.info.fontName = strdup("My Font Bold");
  GLYPH* a = testing::AppendNamed(font, "A", {0x41}, 600);
  testing::AppendNamed(font, "space", {0x20}, 250);
  testing::AppendNamed(font, ".notdef", {}, 500);
  GLYPH* user = testing::AppendNamed(font, "Aring", {}, 600);
  // Both references name "A" by its index at this point, 0. Reordering puts .notdef there, so an
  // index left as it was would silently draw and kern with the wrong glyph.
  testing::AddComponent(user, 0);
  testing::AddPair(user, 0, -15);
  font.AddSpecialGlyphs(0x40, nullptr);
  // The same call also strips the spaces from the font name.
  EXPECT_STREQ(font.info.fontName, "MyFontBold");
  std::vector<std::string> names = testing::Names(font);
  // Four appended glyphs plus the new NULL and CR.
  ASSERT_EQ(names.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4),
            (std::vector<std::string>{".notdef", "NULL", "CR", "space"}));
  EXPECT_EQ(font.GetGlyph(1)->advances[0].x, 0);
  EXPECT_EQ(font.GetGlyph(2)->advances[0].x, 250);  // the space's width
  int32_t at = -1;
  ASSERT_TRUE(font.FindGlyph("A", &at, 0));
  EXPECT_EQ(font.GetGlyph(at), a);
  EXPECT_EQ(user->components->data[0].glyph, at);
  EXPECT_EQ(user->firstPairs.data[0], at);
}

TEST(SpecialGlyphs, AcceptedPlaceholdersAndNewSpace) {
  FONT font(0);
  testing::AppendNamed(font, ".notdef", {}, 500);
  testing::AppendNamed(font, "foo", {}, 0);  // empty and zero width: the null glyph
  // Already in third place, so it is kept there with its width of 77 and no CR is added.
  testing::AppendNamed(font, ".002", {}, 77);
  font.info.windowsCharSet = 2;
  font.AddSpecialGlyphs(0x40 | 0x08, nullptr);
  EXPECT_EQ(testing::Names(font), (std::vector<std::string>{".notdef", "foo", ".002", "space"}));
  // With windowsCharSet 2 the new space is encoded at 0xF000 + 0x20.
  EXPECT_EQ(font.GetGlyph(3)->GetUnicode(0), 0xF020u);
  EXPECT_EQ(font.GetGlyph(3)->advances[0].x, 500);
  FONT bare(0);
  bare.info.unitsPerEm = 2048;
  testing::AppendNamed(bare, "a");
  bare.AddSpecialGlyphs(0, nullptr);
  EXPECT_STREQ(bare.GetGlyph(0)->GetName(), ".notdef");
  // A new .notdef is half an em wide: 2048 / 2.
  EXPECT_EQ(bare.GetGlyph(0)->advances[0].x, 1024);
}

TEST(SpecialGlyphs, AutohintPassKeepsHintFlagsCurrent) {
  testing::LibraryScope library;
  FONT font(0);
  testing::AppendNamed(font, ".notdef", {}, 500);
  // Two overlapping horizontal stems on a hinted glyph: kept, and flagged as a conflict.
  GLYPH* hinted = testing::AppendNamed(font, "H", {0x48}, 600);
  testing::AddBox(hinted, 0, 0, 500, 700);
  hinted->hints = new HINTS(1);
  // The stems cover 0 to 50 and 10 to 60, so they share 10 to 50.
  for (int16_t bottom : {0, 10}) {
    STEM stem;
    stem.position = bottom;
    stem.width = 50;
    hinted->hints->horizontal->Append(&stem, 1);
  }
  // A glyph without nodes loses its hints.
  GLYPH* blank = testing::AppendNamed(font, "space", {0x20}, 250);
  blank->hints = new HINTS(1);
  font.AddSpecialGlyphs(0x04, nullptr);
  EXPECT_EQ(hinted->hints->horizontal->count, 2);
  EXPECT_NE(hinted->flags & kGlyphStemConflict, 0u);
  EXPECT_EQ(blank->hints, nullptr);
  EXPECT_EQ(font.modified, 1);
}

TEST(SpecialGlyphs, FontBoxHandsOverEveryGlyphsBox) {
  // Each glyph's box in font units, components drawn in, an empty one for a glyph without
  // an outline; the font's box itself is still taken in thousandths of the em.
  FONT font(0);
  font.info.unitsPerEm = 2000;
  testing::AddBox(testing::AppendNamed(font, "a"), -100, -400, 1000, 1500);
  testing::AppendNamed(font, "space");
  testing::AddComponent(testing::AppendNamed(font, "placed"), 0, SHORTPOINT(50, 10));
  std::vector<BOX> boxes;
  font.AddSpecialGlyphs(0xB0, nullptr, &boxes);
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].min.x, -100);
  EXPECT_EQ(boxes[0].max.y, 1500);
  EXPECT_TRUE(boxes[1].IsEmpty());
  // The component is glyph 0 moved by (50, 10): -100 + 50 = -50 and 1500 + 10 = 1510.
  EXPECT_EQ(boxes[2].min.x, -50);
  EXPECT_EQ(boxes[2].min.y, -390);
  EXPECT_EQ(boxes[2].max.x, 1050);
  EXPECT_EQ(boxes[2].max.y, 1510);
  // The union of the boxes, halved for an em of 2000: -100 from "a" gives -50, and 1510 from
  // "placed" gives 755.
  EXPECT_EQ(font.masters.records[0].fontBBox.min.x, -50);
  EXPECT_EQ(font.masters.records[0].fontBBox.max.y, 755);
}

TEST(SpecialGlyphs, FontBoxInThousandths) {
  FONT font(0);
  font.info.unitsPerEm = 2048;
  testing::AddBox(testing::AppendNamed(font, "a"), -100, -400, 2000, 1500);
  font.ComputeFontBBox(-1, 0, 1);
  const BOX& box = font.masters.records[0].fontBBox;
  // Edges go to the nearest integer, not outward: -195.3 becomes -195 and 732.4 becomes 732.
  EXPECT_EQ(box.min.x, -49);  // -48.8
  EXPECT_EQ(box.min.y, -195);
  EXPECT_EQ(box.max.x, 977);
  EXPECT_EQ(box.max.y, 732);
}

}  // namespace
}  // namespace fontlib
