// Label modes and their correction, the label strip's and the selection-information items'
// texts, and the toolbar's label helpers.
#include "app/fontwindow/cell_labels.h"

#include <gtest/gtest.h>

#include "app/fontwindow/label_modes.h"

namespace fontwindow {
namespace {

// Numbers in a gap between modes move up to the next mode, as 5 does to 6 and 13 to 14. Those past
// the end fall back to 2, and zero or less becomes 1. The last three cases are modes already and
// must come back unchanged.
TEST(LabelModes, StoredValuesThatAreNotModesAreCorrected) {
  const std::pair<int32_t, int32_t> cases[] = {{5, 6},  {9, 10}, {13, 14}, {17, 2}, {1000, 2}, {0, 1},
                                               {-3, 1}, {1, 1},  {4, 4},   {16, 16}};
  for (auto [stored, shown] : cases) EXPECT_EQ(CorrectLabelMode(stored), shown) << stored;
  EXPECT_EQ(LabelModeText(11), "Left sidebearing");
  // 13 is one of the gaps, so it has no text of its own; the caller gets an empty string, not the
  // text of the mode it would be corrected to.
  EXPECT_EQ(LabelModeText(13), "");
  ASSERT_NE(FindSelectionInfoMode(10), nullptr);
  EXPECT_EQ(FindSelectionInfoMode(10)->widest_ws, 30);
  EXPECT_EQ(FindSelectionInfoMode(kInfoRemoveItem), nullptr);
}

// Code 0 gives an empty label even with a valid Unicode value. Private use values are masked as
// "**" from 0xE000 to 0xF8E4, while 0xF8E5 is shown as it is. Values that do not fit one UTF-16
// unit, here -1 and 0x10000, are masked too, and 0xFFFF is the last that passes.
TEST(CellLabels, CharacterLabelRules) {
  struct Case {
    int32_t code;
    int64_t unicode;
    std::u16string text;
  };
  const Case cases[] = {
      {65, 0x41, u"A"},       {0, 0x41, u""},          {0x2044, 0x2044, u"\u2215"},  // fraction slash shown as division slash
      {1, 0xE123, u"**"},     {1, 0xE000, u"**"},      {1, 0xF8E4, u"**"},           {1, 0xF8E5, u"\uF8E5"},
      {1, -1, u"**"},         {1, 0x10000, u"**"},     {1, 0xFFFF, u"\uFFFF"},
  };
  for (const Case& c : cases) EXPECT_EQ(CharacterLabel(c.code, c.unicode), c.text) << c.code << " " << c.unicode;
}

// A complete glyph from which each test changes only the fields it is about. The fractional width
// matters: the right sidebearing is 600.4 - 580 = 20.4, shown as 20, and the width itself is shown
// as 600.
GlyphFacts Glyph() {
  GlyphFacts g;
  g.code = 65;
  g.has_character = true;
  g.encoding_name = "A";
  g.unicode_tag = 0x41;
  g.unicode_of_name = 0x41;
  g.width = 600.4;
  g.box_left = 10;
  g.box_right = 580;
  g.keystroke = "Shift+A";
  return g;
}

TEST(CellLabels, GridLabelPerMode) {
  GlyphFacts styled = Glyph();
  // Tints are shown as the complement in percent: 0.25 gives 100 * (1 - 0.25) = 75 and 0.5 gives
  // 50. The weight 12.6 is rounded to 13, not cut to 12.
  styled.style = StyleFacts{0x40, 0.25, 0.5, 12.6};
  GlyphFacts unfilled = styled;
  // With these flags the same numbers are still present but must not be shown, so all three style
  // labels become "**".
  unfilled.style->flags = 2;
  GlyphFacts empty_box = Glyph();
  // Without box edges a sidebearing cannot be worked out, and "**" keeps that apart from a true
  // sidebearing of 0.
  empty_box.box_left.reset();
  empty_box.box_right.reset();
  // A code without a character still has its number, so the decimal, hexadecimal and octal labels
  // work (300 = 0x12C = 0454) while name, Unicode and width give "**".
  GlyphFacts absent;
  absent.code = 300;
  GlyphFacts named = Glyph();
  named.name = "A.alt";
  GlyphFacts astral = Glyph();
  // Above 0xFFFF the Unicode label grows to five digits, though the character label has no text
  // for such a value.
  astral.unicode_tag = 0x1F600;

  struct Case {
    int32_t mode;
    const GlyphFacts& glyph;
    std::u16string text;
  };
  const GlyphFacts plain = Glyph();
  const Case cases[] = {
      {kLabelName, plain, u"A"},          {kLabelName, named, u"A.alt"},       {kLabelName, absent, u"**"},
      {kLabelCharacter, plain, u"A"},     {kLabelKeystroke, plain, u"Shift+A"},
      {kLabelUnicode, plain, u"0041"},    {kLabelUnicode, astral, u"1F600"},   {kLabelUnicode, absent, u"**"},
      {kLabelDecimal, absent, u"300"},      {kLabelHexadecimal, absent, u"12C"}, {kLabelOctal, absent, u"454"},
      {kLabelWidth, plain, u"600"},       {kLabelWidth, absent, u"**"},
      {kLabelLeftSidebearing, plain, u"10"}, {kLabelLeftSidebearing, empty_box, u"**"},
      {kLabelRightSidebearing, plain, u"20"}, {kLabelRightSidebearing, empty_box, u"**"},
      {kLabelFillTint, styled, u"75"},      {kLabelFillTint, unfilled, u"**"},   {kLabelFillTint, plain, u"**"},
      {kLabelStrokeTint, styled, u"50"},    {kLabelStrokeTint, unfilled, u"**"},  // no stroke bit
      {kLabelStrokeWeight, styled, u"13"},  {kLabelStrokeWeight, unfilled, u"**"},
      {5, plain, u""},
  };
  for (const Case& c : cases) EXPECT_EQ(GridLabel(c.mode, c.glyph), c.text) << "mode " << c.mode;
}

TEST(CellLabels, SelectionInfoTexts) {
  // The name is looked for in steps: the encoding's name, then the name belonging to the Unicode
  // value, then "**". Each glyph here takes away one more step.
  GlyphFacts unnamed = Glyph();
  unnamed.encoding_name.clear();
  unnamed.name_of_unicode = "uni0041";
  GlyphFacts nameless = unnamed;
  nameless.name_of_unicode.clear();
  GlyphFacts bad_unicode = Glyph();
  // One past the last Unicode code point, 0x10FFFF.
  bad_unicode.unicode_tag = 0x110000;
  GlyphFacts fraction = Glyph();
  fraction.unicode_tag = 0x2044;
  GlyphFacts long_name = Glyph();
  long_name.unicode_name = std::string(400, 'X');

  EXPECT_EQ(SelectionInfoText(kInfoName, Glyph()), "A");
  EXPECT_EQ(SelectionInfoText(kInfoName, unnamed), "uni0041");
  EXPECT_EQ(SelectionInfoText(kInfoName, nameless), "**");
  EXPECT_EQ(SelectionInfoText(kInfoUnicode, Glyph()), "0041");
  EXPECT_EQ(SelectionInfoText(kInfoUnicode, bad_unicode), "**");
  EXPECT_EQ(SelectionInfoText(kInfoDecimal, Glyph()), "65");
  EXPECT_EQ(SelectionInfoText(kInfoHex, Glyph()), "41");
  EXPECT_EQ(SelectionInfoText(kInfoCharacter, fraction), "\xE2\x88\x95");  // U+2215 in UTF-8
  EXPECT_EQ(SelectionInfoText(kInfoWidth, Glyph()), "600");
  EXPECT_EQ(SelectionInfoText(kInfoRightSidebearing, Glyph()), "20");
  EXPECT_EQ(SelectionInfoText(kInfoLeftSidebearing, GlyphFacts{}), "**");
  // A name of 400 characters is cut to 259, so an overlong database name cannot widen the item
  // without limit.
  EXPECT_EQ(SelectionInfoText(kInfoUnicodeName, long_name).size(), 259u);
}

TEST(CellLabels, ToolbarLabelHelpersAndCounter) {
  EXPECT_EQ(LabelWithColon(u"Name", u":"), u"Name:");
  EXPECT_EQ(LabelWithColon(u"Name:", u":"), u"Name:");
  // An inner capital starts a new word just as a space does, but only a real space is kept in the
  // result.
  EXPECT_EQ(AbbreviateLabel(u"UniName", u"."), u"U.N.");
  EXPECT_EQ(AbbreviateLabel(u"Left Side", u"."), u"L. S.");
  EXPECT_EQ(AbbreviateLabel(u"width", u"."), u"w.");
  EXPECT_EQ(AbbreviateLabel(u"", u"."), u"");
  EXPECT_EQ(LabelWithColon(std::u16string(400, u'x'), u":").size(), kLabelBufferUnits - 1);
  // Numbers are used up in order. In the second template the third "%d" finds none left and
  // becomes nothing, which leaves the blank at the end.
  EXPECT_EQ(FillCountTemplate("Selected %d of %d glyphs", {3, 256}), "Selected 3 of 256 glyphs");
  // Only "%d" and "%%" are read: a template with other specifiers cannot reach a formatter.
  EXPECT_EQ(FillCountTemplate("%s %n %d%% %d %d", {1, 2}), "%s %n 1% 2 ");
}

}  // namespace
}  // namespace fontwindow
