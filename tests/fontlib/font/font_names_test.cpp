#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fontlib/font/font_info.h"
#include "fontlib/font/font_names.h"

namespace fontlib {
namespace {

TEST(StyleClasses, WeightClassFromName) {
  struct Case {
    const char* text;
    int32_t expected;
  } cases[] = {{"BOLD", 700},     {"Semibold", 600}, {"Extra Bold", -1}, {nullptr, -1},
               {"All", 0},        {"any", 0},        {"ALL weights", 0}, {"Thin", 100},
               {"Allegro", -1},   {"Anything", -1}};  // names merely starting with "all"/"any"
  for (const Case& c : cases) {
    EXPECT_EQ(WeightClassFromName(c.text), c.expected) << (c.text ? c.text : "null");
  }
}

TEST(StyleClasses, WeightWordsAndIndexes) {
  struct Case {
    int32_t weightClass;
    const char* word;
  } cases[] = {{450, "Medium"}, {449, "Normal"}, {1000, "Heavy"}, {0, "All"}, {-5, "Normal"}, {100, "Thin"}};
  for (const Case& c : cases) EXPECT_STREQ(WeightWordOfClass(c.weightClass), c.word) << c.weightClass;
  EXPECT_EQ(WeightClassOfIndex(13), 700);
  EXPECT_EQ(WeightClassOfIndex(24), 400);
}

TEST(StyleClasses, WidthClassFromName) {
  struct Case {
    const char* text;
    int32_t expected;
  } cases[] = {{nullptr, 5},
               {"Condensed", 3},
               {"Extra-condensed", 2},
               {"Extra-condensed Bold", 3},
               {"semi-expanded bold", 7},
               {"Bold", 5},
               {"All", 0},
               {"Small Caps", 5},  // "all" inside a word is not the width axis
               {"Allegro", 5}};
  for (const Case& c : cases) {
    EXPECT_EQ(WidthClassFromName(c.text), c.expected) << (c.text ? c.text : "null");
  }
  EXPECT_STREQ(WidthWord(5), "Normal");
  EXPECT_EQ(WidthWord(10), nullptr);
  EXPECT_EQ(WindowsCharSetCount(), 20);
  EXPECT_EQ(WindowsCharSetValue(16), 204);
  EXPECT_STREQ(WindowsCharSetText(2), "Symbol");
}

TEST(FontInfo, StyleFlags) {
  struct Case {
    int32_t weightClass;
    double angle;
    uint16_t flags;
  } cases[] = {{-1, -12, 0x01}, {700, 0, 0x20}, {700, -12, 0x21}, {500, 0, 0x40}};
  for (const Case& c : cases) {
    FONT_INFO info;
    info.weightClass = c.weightClass;
    info.italicAngle = c.angle;
    info.UpdateStyleFlags();
    EXPECT_EQ(info.styleFlags, c.flags) << c.weightClass;
  }
}

TEST(FontInfo, VendorAndYearFromTheCopyright) {
  struct Case {
    const char* copyright;
    uint16_t year;
    const char* manufacturer;
  } cases[] = {
      {"(c) 2001 Acme Type Corp. All rights reserved.", 2001, "Acme Type Corp"},
      {"(c) 1999, 2003 Foo Ltd. and Bar", 2003, "Foo Ltd"},
      {"Copyright \xA9 2010 Someone", 2010, "Someone"},
      {"No digits here", 0, "No digits here"},
      {"\xA9 2004", 2004, nullptr},
  };
  for (const Case& c : cases) {
    FONT_INFO info;
    info.copyright = nullptr;
    info.DeriveVendor();  // no copyright: nothing happens
    EXPECT_EQ(info.manufacturer, nullptr);
    info.copyright = strdup(c.copyright);
    info.DeriveVendor();
    EXPECT_EQ(info.year, c.year) << c.copyright;
    if (c.manufacturer == nullptr) {
      EXPECT_EQ(info.manufacturer, nullptr) << c.copyright;
    } else {
      ASSERT_NE(info.manufacturer, nullptr) << c.copyright;
      EXPECT_STREQ(info.manufacturer, c.manufacturer);
    }
  }
}

TEST(FontInfo, DefaultsAssignAndEquals) {
  FONT_INFO a;
  EXPECT_STREQ(a.widthWord, "Normal");
  EXPECT_STREQ(a.extraName, " 9U");
  EXPECT_EQ(std::string(a.vendorCode, 4), "zntr");
  a.SetUnitsPerEm(2048);
  EXPECT_EQ(a.underlinePosition, -204);
  EXPECT_EQ(a.underlineThickness, 103);
  a.fontName = strdup("Sans-Bold");
  a.xuidCount = 2;
  a.xuid[1] = 9;
  a.panose[3] = 7;
  FONT_INFO b;
  EXPECT_EQ(b.Equals(a), 0);
  b.Assign(a);
  EXPECT_EQ(b.Equals(a), 1);
  EXPECT_NE(b.fontName, a.fontName);
  b.xuid[5] = 1;  // beyond the count: not compared
  EXPECT_EQ(b.Equals(a), 1);
  b.panose[9] = 1;
  EXPECT_EQ(b.Equals(a), 0);
}

TEST(NameShortening, ShortenTruncateAbbreviate) {
  char out[64];
  ShortenName(out, "AbcDefGhi", 8);
  EXPECT_STREQ(out, "AbcDeGh");
  ShortenName(out, "Short", 8);
  EXPECT_STREQ(out, "Short");
  ShortenName(out, "My Font Name", 10);
  EXPECT_STREQ(out, "MyFontName");
  ShortenName(out, "MinionOpticalMM", 8);
  EXPECT_EQ(std::string(out).substr(6), "MM");
  EXPECT_LE(std::string(out).size(), 8u);
  TruncateAtWord(out, "Abc Defgh", 5);
  EXPECT_STREQ(out, "Abc");
  TruncateAtWord(out, "Abcde", 5);  // exactly n, but nowhere to cut
  EXPECT_STREQ(out, "Abcde");
  EXPECT_EQ(AbbreviateName(out, "Ab", 5, 1, 0), 5);
  EXPECT_STREQ(out, "Ab___");
  EXPECT_EQ(AbbreviateName(out, "Ab", 5, 0, 0), 2);
  EXPECT_EQ(AbbreviateName(out, "Helvetica Bold Oblique", 8, 0, 1), 8);
  EXPECT_STREQ(out, "HelvetBO");
}

TEST(NameShortening, CompareAndWidth) {
  EXPECT_EQ(CompareByLength(nullptr, "a"), -1);
  EXPECT_EQ(CompareByLength("a", nullptr), 1);
  EXPECT_LT(CompareByLength("zz", "aaa"), 0);
  EXPECT_EQ(CompareByLength("ab", "ab"), 0);
  EXPECT_EQ(CompareByLength("\xE9", "a"), 1);  // bytes compare unsigned
  char16_t wide[8];
  WidenText(wide, "\xE9x", 7);
  EXPECT_EQ(wide[0], 0xE9);
  EXPECT_EQ(wide[2], 0);
  char narrow[8];
  NarrowText(narrow, u"\u0141y", 7);
  EXPECT_EQ(static_cast<unsigned char>(narrow[0]), 0x41);
}

}  // namespace
}  // namespace fontlib
