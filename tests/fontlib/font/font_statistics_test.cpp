#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "font_fixtures.h"
#include "fontlib/font/encoding.h"
#include "fontlib/font/font.h"
#include "fontlib/glyph/glyph.h"
#include "recipe_fixtures.h"

namespace fontlib {
namespace {

TEST(FontStatistics, PanoseWeightProportionContrastAndXHeight) {
  struct Case {
    const char* weightWord;
    uint16_t style;
    int16_t m, h;
    uint8_t weight, proportion, letterform;
  } cases[] = {
      {"Light", 0x40, 500, 560, 5, 6, 2},  // a light regular is raised to 400
      {"Book", 0x20, 900, 880, 8, 4, 2},   // bold with a class of at most 500: 700
      {"Heavy", 0x21, 900, 700, 9, 3, 9},  // |200| / 900 is not below 0.1; italic
      {"Bold", 0x20, 40, 60, 8, 7, 2},  // below 50 thousandths
  };
  for (const Case& c : cases) {
    FONT font(0);
    font.info.weightWord = strdup(c.weightWord);
    font.info.styleFlags = c.style;
    testing::AppendNamed(font, "M", {}, c.m);
    testing::AppendNamed(font, "H", {}, c.h);
    font.ComputePanose();
    EXPECT_EQ(font.info.panose[0], 2) << c.weightWord;
    EXPECT_EQ(font.info.panose[2], c.weight) << c.weightWord;
    EXPECT_EQ(font.info.panose[3], c.proportion) << c.weightWord;
    EXPECT_EQ(font.info.panose[4], 0) << c.weightWord;  // no StemSnap values
    EXPECT_EQ(font.info.panose[7], c.letterform) << c.weightWord;
  }
  FONT mono(0);
  testing::AppendNamed(mono, "zero", {}, 0);
  testing::AppendNamed(mono, "a", {}, 600);
  testing::AppendNamed(mono, "b", {}, 600);
  mono.info.stemSnapHCount = mono.info.stemSnapVCount = 1;
  mono.masters.records[0].stemSnapH[0] = 30;
  mono.masters.records[0].stemSnapV[0] = 100;
  mono.masters.records[0].xHeight = 500;
  mono.masters.records[0].capHeight = 700;
  mono.ComputePanose();
  EXPECT_EQ(mono.info.panose[3], 9);
  EXPECT_EQ(mono.info.isFixedPitch, 1);
  EXPECT_EQ(mono.info.panose[4], 8);  // 0.3
  EXPECT_EQ(mono.info.panose[9], 4);  // 500 / 700 >= 0.7
}

TEST(FontStatistics, FeatureClasses) {
  testing::LibraryScope library;
  FONT font(0);
  for (const char* text : {"_A: A Agrave' Aacute", ".dot: x", "nocolon", "empty:   ", "m:y"}) {
    char* copy = strdup(text);
    font.classes.Append(&copy, 1);
  }
  std::ostringstream out;
  EXPECT_EQ(font.WriteFeatureClasses(out), 2);
  EXPECT_EQ(out.str(), "@_A=[A Agrave  Aacute];\n@m=[y];\n");
}

TEST(FontStatistics, EncodingKinds) {
  testing::LibraryScope library;
  FONT font(1);
  font.encoding->SetName(65, "custom");
  EXPECT_EQ(font.SetEncodingKind(1), 0);
  EXPECT_EQ(font.SetEncodingKind(0), 1);
  EXPECT_STREQ(font.encoding->NameAt(65), "custom");
  ASSERT_NE(font.customEncoding, nullptr);
  EXPECT_EQ(font.SetEncodingByName("symbolencoding"), 1);
  EXPECT_EQ(font.encodingKind, 7);
  EXPECT_STREQ(font.encoding->NameAt(65), "A");
  EXPECT_EQ(font.SetEncodingByName("StandardEncoding"), 0);
  EXPECT_EQ(font.encodingKind, 1);
  EXPECT_NE(font.SetEncodingByName("MyEncoding"), 0);
}

TEST(FontStatistics, AverageWidthOverCapitals) {
  testing::LibraryScope library;
  FONT font(1);
  font.BuildEncodingSlots();
  font.AddGlyph(testing::Loose("A"), 0);
  font.AddGlyph(testing::Loose("B"), 0);
  font.AddGlyph(testing::Loose("a"), 0);
  font.GetGlyph(0)->advances[0].x = 600;
  font.GetGlyph(1)->advances[0].x = 501;
  font.GetGlyph(2)->advances[0].x = 1000;
  EXPECT_EQ(font.AverageWidth(0, 0), 550);
  EXPECT_EQ(font.AverageWidth(0, 1), 0);  // positions 0..2 hold nothing
}

TEST(FontStatistics, EqualityOfFonts) {
  FONT a(0), b(0);
  EXPECT_EQ(a.Equals(b), 1);
  b.ttInfo.Reset(2048);
  b.ttInfo.typoLineGap = 99;
  EXPECT_EQ(a.Equals(b), 0);
  FONT c(0);
  auto* t = new STORED_TABLE();
  t->data = {1};
  c.storedTables.Append(&t, 1);
  EXPECT_EQ(a.Equals(c), 0);
}

TEST(FontStatistics, SameShapeGlyph) {
  FONT font(0);
  testing::AddBox(testing::AppendNamed(font, "a"), 0, 0, 100, 100);
  testing::AddBox(testing::AppendNamed(font, "b"), 50, 20, 150, 121);  // within 1 of a moved a
  testing::AddBox(testing::AppendNamed(font, "c"), 0, 0, 100, 300);
  uint32_t offsets[1] = {};
  EXPECT_EQ(font.FindSameShapeGlyph(font.GetGlyph(1), 1, offsets), 0);
  EXPECT_EQ(offsets[0], (20u << 16) | 50u);
  EXPECT_EQ(font.FindSameShapeGlyph(font.GetGlyph(2), 2, nullptr), -1);
  EXPECT_EQ(font.FindSameShapeGlyph(font.GetGlyph(0), 0, offsets), 1);
  EXPECT_EQ(offsets[0], 0xFFECFFCEu);  // (-50, -20)
}

TEST(FontStatistics, ReadTextLines) {
  std::istringstream in("  first\r\nsecond\n\tEndFontMetrics");
  char line[16];
  ReadTextLine(in, line, 15);
  EXPECT_STREQ(line, "first");
  ReadTextLine(in, line, 15);
  EXPECT_STREQ(line, "");  // the LF of the CR LF
  ReadTextLine(in, line, 15);
  EXPECT_STREQ(line, "second");
  ReadTextLine(in, line, 15);
  EXPECT_STREQ(line, "EndFontMetrics");
  ReadTextLine(in, line, 15);
  EXPECT_STREQ(line, "");
  std::istringstream longer("abcdefgh");
  ReadTextLine(longer, line, 3);
  EXPECT_STREQ(line, "abc");
}

}  // namespace
}  // namespace fontlib
