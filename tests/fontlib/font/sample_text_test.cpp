/*
 * Checks how sample text becomes glyph indices, through ParseSampleText for narrow strings,
 * ParseSampleTextWide for UTF-16 ones, and the code lookups of FONT. Each test builds its own
 * SampleFont, and the expected numbers are the order in which its constructor appends the glyphs:
 * A 0, V 1, eacute 2, at 3, x 4, B 5, slash 6 and the long name 7. Reordering or inserting glyphs
 * there changes the expectations in every test.
 */
#include "fontlib/font/sample_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "font_fixtures.h"
#include "fontlib/font/font.h"

namespace fontlib {
namespace {

// A type-1 font with A, V, eacute, @, x, B, the slash and a long-named glyph.
struct SampleFont {
  SampleFont() {
    for (auto [name, code] : std::vector<std::pair<const char*, uint32_t>>{
             {"A", 0x41}, {"V", 0x56}, {"eacute", 0xE9}, {"at", 0x40}, {"x", 0x78}, {"B", 0x42}, {"slash", 0x2F}}) {
      testing::AppendNamed(font, name, {code});
    }
    testing::AppendNamed(font, "abcdefghijklmnopqrstuvwxyzabcdefghijklm");  // 39 characters
    font.BuildEncodingSlots();
  }
  testing::LibraryScope library;
  FONT font{1};
};

std::vector<int32_t> Parse(FONT& font, const char* text, int32_t placeholder, std::vector<int32_t>* offsets = nullptr) {
  int32_t out[64];
  // One entry longer than the glyph array, because n glyphs come with n + 1 offsets: the last one
  // is where the text ends.
  int32_t at[65];
  int32_t n = ParseSampleText(out, 64, text, &font, offsets ? at : nullptr, placeholder);
  if (offsets != nullptr) offsets->assign(at, at + n + 1);
  return std::vector<int32_t>(out, out + n);
}

TEST(SampleText, Escapes) {
  SampleFont f;
  // In the first text \41 is hexadecimal and gives A, /#42 gives B, and the space only ends that
  // token. A placeholder of 7 replaces a single @, while a doubled @@ still gives the at glyph.
  struct Case {
    const char* text;
    int32_t placeholder;
    std::vector<int32_t> glyphs;
  } cases[] = {
      {"AV/eacute\\41/#42 @x", -1, {0, 1, 2, 0, 5, 3, 4}},
      {"AV/eacute\\41/#42 @x", 7, {0, 1, 2, 0, 5, 7, 4}},
      {"/#42@x", 7, {5}},  // @x belongs to the token, read as 0x42
      {"@@//\\u41", 7, {3, 6, 0}},
      {"/65/nosuch/x", -1, {0, 4}},  // a decimal code, a missing name (skipped), a name
      {"/abcdefghijklmnopqrstuvwxyzabcdefghijklmXYZ", -1, {7}},  // cut to 39 characters
      {"", -1, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(f.font, c.text, c.placeholder), c.glyphs) << c.text;
}

TEST(SampleText, OffsetsAndCount) {
  SampleFont f;
  std::vector<int32_t> offsets;
  // A starts at 0, /x at 1 and B at 4; the space at 3 belongs to the token before it, and 5 is the
  // end.
  EXPECT_EQ(Parse(f.font, "A/x B", -1, &offsets), (std::vector<int32_t>{0, 4, 5}));
  EXPECT_EQ(offsets, (std::vector<int32_t>{0, 1, 4, 5}));
  int32_t out[2];
  EXPECT_EQ(ParseSampleText(out, 2, "AVAV", &f.font, nullptr, -1), 2);
}

TEST(SampleText, WideLineBreaksAndUnicode) {
  SampleFont f;
  int32_t out[8];
  int32_t offsets[9];
  EXPECT_EQ(ParseSampleTextWide(out, 8, u"A\\nB", &f.font, offsets, -1, 1), 3);
  EXPECT_EQ(out[1], kSampleLineBreak);
  EXPECT_EQ(offsets[2], 3);
  EXPECT_EQ(offsets[3], 4);
  // Without the option \n is a hexadecimal token: none.
  EXPECT_EQ(ParseSampleTextWide(out, 8, u"A\\nB", &f.font, nullptr, -1, 0), 1);
  EXPECT_EQ(ParseSampleTextWide(out, 8, u"\u00E9", &f.font, nullptr, -1, 0), 1);
  EXPECT_EQ(out[0], 2);
}

TEST(SampleText, CodesAndSymbolFonts) {
  SampleFont f;
  EXPECT_EQ(f.font.GlyphForCode(0x41), 0);
  EXPECT_EQ(f.font.GlyphForCode(0xE9), 2);
  EXPECT_EQ(f.font.CodeForGlyph(2), 0xE9);
  EXPECT_EQ(f.font.CodeForGlyph(99), -1);
  // Under character set 2 the code 0x41 no longer matches A's Unicode value 0x41; it matches again
  // once the glyph also carries 0xF000 + 0x41.
  f.font.info.windowsCharSet = 2;
  EXPECT_EQ(f.font.GlyphForCode(0x41), -1);
  f.font.GetGlyph(0)->AddUnicode(0xF041);
  EXPECT_EQ(f.font.GlyphForCode(0x41), 0);
  // Stepping wraps around at both ends of the eight glyphs.
  EXPECT_EQ(f.font.NextGlyphIndex(7), 0);
  EXPECT_EQ(f.font.PreviousGlyphIndex(0), 7);
}

}  // namespace
}  // namespace fontlib
