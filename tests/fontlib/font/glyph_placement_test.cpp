#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "font_fixtures.h"
#include "fontlib/font/encoding.h"
#include "fontlib/font/font.h"
#include "fontlib/glyph/glyph.h"

namespace fontlib {
namespace {

// A type-1 font whose encoding comes from the name table (A at 65, B at 66, ...).
void MakeEncodedFont(FONT& font) {
  font.BuildEncodingSlots();
  ASSERT_STREQ(font.encoding->NameAt(65), "A");
}

TEST(GlyphPlacement, EncodedFontPutsGlyphsAtTheirNames) {
  testing::LibraryScope library;
  FONT font(1);
  MakeEncodedFont(font);
  int32_t a = font.AddGlyph(testing::Loose("A"), 0);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(font.GlyphAtSlot(65), 0);
  EXPECT_EQ(font.GetGlyph(0)->GetUnicode(0), 0x41u);
  // A second A takes the occupant's slot only with replace; otherwise both stay, the old
  // one with a unique name in a new unencoded slot.
  int32_t second = font.AddGlyph(testing::Loose("A"), 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(font.GlyphAtSlot(65), 1);
  EXPECT_STREQ(font.GetGlyph(1)->GetName(), "A");
  EXPECT_STREQ(font.GetGlyph(0)->GetName(), "A.001");
  EXPECT_EQ(font.GlyphAtSlot(256), 0);
  EXPECT_EQ(font.lastSlot, 256);
  // At the end: the new glyph is renamed and goes to a new slot.
  int32_t third = font.AddGlyph(testing::Loose("A"), 0x10);
  EXPECT_EQ(third, 2);
  EXPECT_STREQ(font.GetGlyph(2)->GetName(), "A.002");
  EXPECT_EQ(font.GlyphAtSlot(257), 2);
}

TEST(GlyphPlacement, ReplaceInPlaceKeepsTheIndex) {
  testing::LibraryScope library;
  FONT font(1);
  MakeEncodedFont(font);
  font.AddGlyph(testing::Loose("B"), 0);
  font.AddGlyph(testing::Loose("A"), 0);
  int32_t marks[] = {1, 0};
  font.glyphMarks.Append(marks, 2);
  GLYPH* incoming = testing::Loose("other");
  incoming->advances[0].x = 321;
  EXPECT_EQ(font.PutGlyph(65, incoming, 0x08, -1), 1);
  EXPECT_EQ(font.GlyphCount(), 2);
  EXPECT_STREQ(font.GetGlyph(1)->GetName(), "A");
  EXPECT_EQ(font.GetGlyph(1)->advances[0].x, 321);
  ASSERT_EQ(font.glyphMarks.count, 1);
  EXPECT_EQ(font.glyphMarks.data[0], 0);  // the other glyph's mark is untouched
}

TEST(GlyphPlacement, EmptyCodedSlotNamesFromTheEncoding) {
  testing::LibraryScope library;
  FONT font(1);
  MakeEncodedFont(font);
  EXPECT_EQ(font.PutGlyph(66, testing::Loose("whatever"), 0, -1), 0);
  EXPECT_STREQ(font.GetGlyph(0)->GetName(), "B");
  EXPECT_EQ(font.GlyphAtSlot(66), 0);
  // Past the last slot: a new slot, and a name the encoding holds is made unique.
  EXPECT_EQ(font.PutGlyph(1000, testing::Loose("C"), 0, -1), 1);
  EXPECT_STREQ(font.GetGlyph(1)->GetName(), "C.001");
  EXPECT_EQ(font.GlyphAtSlot(256), 1);
}

TEST(GlyphPlacement, NamingOnArrival) {
  testing::LibraryScope library;
  struct Case {
    std::vector<const char*> present;
    std::initializer_list<uint32_t> codes;
    const char* expected;
  } cases[] = {
      {{}, {0x41}, "A"},
      {{"A"}, {0x41}, "uni0041"},
      {{"A", "Agrave"}, {0x41, 0xC0}, "uni00C0"},
      {{"A", "Agrave", "uni00C0"}, {0x41, 0xC0}, "uni0041"},
  };
  for (const Case& c : cases) {
    FONT font(0);
    for (const char* n : c.present) testing::AppendNamed(font, n);
    int32_t at = font.AddGlyph(testing::Loose(nullptr, c.codes), 0);
    EXPECT_STREQ(font.GetGlyph(at)->GetName(), c.expected);
  }
}

TEST(GlyphPlacement, UnicodeFontValueClash) {
  testing::LibraryScope library;
  struct Case {
    uint16_t flags;
    std::vector<std::string> names;
    int32_t ownerOf41;
    int32_t newCodes;
  } cases[] = {
      {0x08, {"B", "A"}, 1, 1},        // the old owner is deleted
      {0x00, {".notdef", "B", "A"}, 2, 1},  // the old owner loses the value and its name
      {0x10, {"A", "B", "A.001"}, 0, 0},  // the new glyph loses its values
  };
  for (const Case& c : cases) {
    FONT font(0);
    testing::AppendNamed(font, "A", {0x41});
    testing::AppendNamed(font, "B", {0x42});
    font.BuildCodeMap(0x20, 0x7E, nullptr);
    int32_t at = font.AddGlyph(testing::Loose("A", {0x41}), c.flags);
    EXPECT_EQ(testing::Names(font), c.names) << c.flags;
    EXPECT_EQ(font.CodeToGlyph(0x41), c.ownerOf41) << c.flags;
    EXPECT_EQ(font.GetGlyph(at)->GetUnicodeCount(), c.newCodes) << c.flags;
    if (c.flags == 0) {
      EXPECT_EQ(font.GetGlyph(0)->GetUnicodeCount(), 0);
      EXPECT_EQ(font.GlyphAtSlot(font.lastSlot), 0);  // its new unencoded slot
    }
  }
}

TEST(GlyphPlacement, UnicodeFontEmptySlotTakesItsCode) {
  testing::LibraryScope library;
  FONT font(0);
  font.BuildCodeMap(0x20, 0x7E, nullptr);
  EXPECT_EQ(font.PutGlyph(0x21, testing::Loose(nullptr), 0, -1), 0);
  EXPECT_STREQ(font.GetGlyph(0)->GetName(), "A");
  EXPECT_EQ(font.CodeToGlyph(0x41), 0);
  EXPECT_EQ(font.GetGlyph(0)->GetUnicode(0), 0x41u);
  // An occupied slot without replace: the old glyph moves to an unencoded slot.
  EXPECT_EQ(font.PutGlyph(0x21, testing::Loose("x"), 0, -1), 1);
  EXPECT_STREQ(font.GetGlyph(1)->GetName(), "A");
  EXPECT_STREQ(font.GetGlyph(0)->GetName(), "A.001");
  EXPECT_EQ(font.CodeToGlyph(0x41), 1);
  EXPECT_EQ(font.GlyphAtSlot(font.lastSlot), 0);
}

TEST(GlyphPlacement, GlyphOrderInsertAndDelete) {
  FONT font(0);
  for (const char* n : {"a", "b", "c", "d", "e"}) testing::AppendNamed(font, n);
  font.type = kCodeMapGlyphOrder;
  font.ResetCodeMapToGlyphOrder();
  std::vector<bool> selection(5, false);
  selection[2] = selection[4] = true;
  font.BeginRenumbering();
  font.DeleteSlots(2, 4, selection, 0);
  EXPECT_EQ(testing::Names(font), (std::vector<std::string>{"a", "b", "d"}));
  EXPECT_EQ(font.RenumberedIndex(3), 2);
  EXPECT_EQ(font.RenumberedIndex(4), -1);
  font.EndRenumbering();
  EXPECT_EQ(font.lastSlot, 2);
  EXPECT_EQ(font.PutGlyph(1, testing::Loose("x"), 0, -1), 1);
  EXPECT_EQ(font.GlyphCount(), 4);
  EXPECT_STREQ(font.GetGlyph(3)->GetName(), "b");  // swapped to the end
  EXPECT_EQ(font.PutGlyph(0, testing::Loose("y"), 0x08, -1), 0);
  EXPECT_EQ(font.GlyphCount(), 4);
  EXPECT_EQ(font.PutGlyph(0, font.GetGlyph(2), 0, 2), -1);  // a given index is refused
}

TEST(GlyphPlacement, EncodedFontDeletesSelectedSlots) {
  testing::LibraryScope library;
  FONT font(1);
  MakeEncodedFont(font);
  font.AddGlyph(testing::Loose("A"), 0);
  font.AddGlyph(testing::Loose("B"), 0);
  font.AddGlyph(testing::Loose("extra"), 0);
  ASSERT_EQ(font.GlyphAtSlot(256), 2);
  std::vector<bool> selection(300, false);
  selection[65] = selection[256] = true;
  font.BeginRenumbering();
  font.DeleteSlots(0, 299, selection, 0);
  font.EndRenumbering();
  EXPECT_EQ(testing::Names(font), (std::vector<std::string>{"B"}));
  EXPECT_EQ(font.GlyphAtSlot(66), 0);
  EXPECT_EQ(font.GlyphAtSlot(65), -1);
  EXPECT_EQ(font.lastSlot, 255);
}

TEST(GlyphPlacement, BuildEncodingSlotsNamesUnnamedGlyphs) {
  testing::LibraryScope library;
  FONT font(1);
  for (const char* n : {"A", "q1", "B", "q2", "x", "null"}) testing::AppendNamed(font, n);
  font.GetGlyph(4)->SetName(nullptr, 0);
  EXPECT_EQ(font.BuildEncodingSlots(), 259);
  EXPECT_EQ(testing::Names(font), (std::vector<std::string>{"A", "q1", "B", "q2", "_4", "_5"}));
  EXPECT_EQ(font.GlyphAtSlot(65), 0);
  EXPECT_EQ(font.GlyphAtSlot(66), 2);
  EXPECT_EQ(font.GlyphAtSlot(256), 1);
  EXPECT_EQ(font.GlyphAtSlot(259), 5);
}

}  // namespace
}  // namespace fontlib
