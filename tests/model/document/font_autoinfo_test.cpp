// Automatic font information: names, dimensions and credits completed for new and imported
// fonts, and refreshed before a save.
#include <gtest/gtest.h>

#include <string>

#include "model/document/font_autoinfo.h"
#include "model/document/font_info.h"
#include "model/document/fonts.h"
#include "model/document/list_text.h"
#include "model/document/naming_tables.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/tag_numbers.h"
#include "runtime/core/preferences.h"
#include "runtime/numeric/em_units.h"

namespace {

// The cast drops the fraction instead of rounding: F(-11.6) is -760217, from -760217.6.
constexpr Fixed F(double v) { return static_cast<Fixed>(v * 65536.0); }

class FontAutoInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Static because the preference lambda has no captures and hands out this address after SetUp
    // has returned. Every numeric preference reads 0, and the user name is the only text.
    static char designer[] = "Ann Smith";
    SetPreferenceStore({[](int) -> intptr_t { return 0; },
                        [](int n) -> void* { return n == kPrefUserName ? designer : nullptr; },
                        [] { return int16_t{0}; }});
    font_ = Retain(NewFont(kClassOutlineFont, "", 100, 25, 125, 256));
  }
  void TearDown() override {
    Release(font_);
    ResetPreferenceStore();
    // The list source goes back to the default before the tables are released, so tables loaded
    // from a test's own source cannot reach the next test.
    SetListTextSource(nullptr);
    ReleaseNamingTables();
    ResetEmUnitScales();
  }
  std::string Str(uint16_t tag) const {
    const char* text = TagDictGetCString(font_, tag);
    return text != nullptr ? text : "<none>";
  }
  std::string Credit(int32_t key) const {
    const char* text = LODictGetCString(TagObject(font_, kTagCopyright), key);
    return text != nullptr ? text : "<none>";
  }
  double Real(uint16_t tag) const { return FixedToDouble(TagReal(font_, tag)); }
  // An imported font of 1000 units per em in both units.
  void MakeImported(double ascent, double descent, double leading) {
    // With both ems at 1000, internal and font units are equal, so dimensions read back as they
    // were put in: 801 stays 801.
    PutLong(font_, kTagEm, 0, 1000);
    PutReal(font_, kTagUserEm, 0, F(1000));
    PutReal(font_, kTagAscent, 0, F(ascent));
    PutReal(font_, kTagDescent, 0, F(descent));
    PutReal(font_, kTagLeading, 0, F(leading));
  }
  ObjRef font_ = kNullObject;
};

TEST_F(FontAutoInfoTest, NewFontGetsDefaultNamesSwitchesAndCredits) {
  SetAppDefaultFontName("Untitled");
  // True asks for a new font's defaults; the imported-font tests pass false, which keeps what the
  // font already says.
  ASSERT_TRUE(FontBuildNames(font_, true));
  EXPECT_DOUBLE_EQ(Real(kTagLineHeight), 120.0);
  EXPECT_EQ(Str(kTagFamilyName), "Untitled");
  EXPECT_EQ(Str(kTagStyleName), "Regular");
  EXPECT_EQ(Str(kTagName), "Untitled Regular");
  EXPECT_EQ(Str(kTagPostScriptFontName), "Untitled-Regular");
  EXPECT_EQ(Str(kTagStylingGroupName), "Untitled");
  EXPECT_EQ(TagLong(font_, kTagStylingLinkValue), 0);
  for (uint16_t tag : {kTagAutocalculateFontDimensions, kTagBuildTypographicStyleNameAutomaticaly,
                       kTagBuildOtherNamesAutomaticaly, kTagBuildCreditsAutomaticaly}) {
    EXPECT_EQ(TagLong(font_, tag), 1) << tag;
  }
  EXPECT_EQ(TagLong(font_, kTagGlyphNamesGenerationMode), 3);
  EXPECT_EQ(TagLong(font_, kTagHintingOptions), 3);
  EXPECT_EQ(Str(kTagNameWidth), "Normal");
  EXPECT_EQ(Str(kTagNameWeight), "Regular");
  EXPECT_EQ(Str(kTagNameSlope), "Plain");
  // An empty font measures the default 800/-200 of 1000 internal units; stored in font units
  // (125 per em), depths positive.
  EXPECT_DOUBLE_EQ(Real(kTagAscent), 100);
  // 200 x 125 / 1000 = 25, with the sign of the measured -200 dropped.
  EXPECT_DOUBLE_EQ(Real(kTagDescent), 25);
  EXPECT_GT(Real(kTagSaveZoneBottom), 0);
  EXPECT_EQ(Credit(4), "Ann Smith");
  const std::string notice = Str(kTagNotice);
  EXPECT_TRUE(notice.starts_with("Untitled Regular is a font by , designed by Ann Smith in ")) << notice;
  EXPECT_TRUE(Str(kTagFontVersionRecord).starts_with("Version 1.00 ")) << Str(kTagFontVersionRecord);
}

TEST_F(FontAutoInfoTest, ImportedFontKeepsItsNamesAndDerivesTheRest) {
  MakeImported(801, 203, 0);
  TagDictPutString(font_, kTagFamilyName, 0, "Book Face");
  TagDictPutString(font_, kTagName, 0, "Book Face Heavy");
  TagDictPutString(font_, kTagPostScriptFontName, 0, "BookFace-Heavy");
  // The hyphens at both ends are there to be trimmed: the style name comes back as "Heavy".
  TagDictPutString(font_, kTagStyleName, 0, "-Heavy-");
  // The weight's name follows this number and not the style name: 700 gives "Bold" although the
  // style says Heavy.
  PutReal(font_, kTagWeight, 0, F(700));
  PutLong(font_, kTagStylingLinkValue, 0, 0x200);
  // The stored angle is rounded to whole degrees, so -11.6 comes back as -12.
  PutReal(font_, kTagItalicAngle, 0, F(-11.6));
  ASSERT_TRUE(FontBuildNames(font_, false));
  EXPECT_EQ(TagReal(font_, kTagLineHeight), DoubleToFixed(100.4));  // (801 + 203 + 0) * 100 / 1000
  EXPECT_EQ(TagLong(font_, kTagAutocalculateFontDimensions), 0);
  EXPECT_EQ(TagLong(font_, kTagBuildOtherNamesAutomaticaly), 0);
  EXPECT_EQ(Str(kTagStyleName), "Heavy");
  EXPECT_EQ(Str(kTagName), "Book Face Heavy");
  EXPECT_EQ(Str(kTagPostScriptFontName), "BookFace-Heavy");
  EXPECT_EQ(TagLong(font_, kTagStylingLinkValue), 0x200);
  EXPECT_EQ(Str(kTagNameWeight), "Bold");
  EXPECT_EQ(Str(kTagNameSlope), "Oblique");
  EXPECT_DOUBLE_EQ(Real(kTagAscent), 801);
  EXPECT_DOUBLE_EQ(Real(kTagDescent), 203);
  EXPECT_DOUBLE_EQ(Real(kTagItalicAngle), -12);
  EXPECT_EQ(Credit(4), "");  // the preference designer is only for new fonts
  EXPECT_FALSE(TagKnown(font_, kTagHintingOptions));
}

TEST_F(FontAutoInfoTest, ItalicAngleOrLinkValueChoosesTheSlope) {
  // Either a link value of 1 or a nonzero angle alone gives Italic. In 0x201 both 0x200 and 1 are
  // set, and 0x200 wins: the slope is Oblique.
  const struct {
    int32_t link;
    double angle;
    const char* slope;
  } cases[] = {{1, 0, "Italic"}, {0, -8, "Italic"}, {0, 0, "Plain"}, {0x201, 0, "Oblique"}};
  for (const auto& c : cases) {
    // Each case starts from a fresh font, because FontBuildNames stores names that would be input
    // to the next call. TearDown releases the last one.
    Release(font_);
    font_ = Retain(NewFont(kClassOutlineFont, "", 100, 25, 125, 256));
    MakeImported(800, 200, 0);
    PutLong(font_, kTagStylingLinkValue, 0, c.link);
    PutReal(font_, kTagItalicAngle, 0, F(c.angle));
    ASSERT_TRUE(FontBuildNames(font_, false));
    EXPECT_EQ(Str(kTagNameSlope), c.slope) << c.link << " " << c.angle;
  }
}

TEST_F(FontAutoInfoTest, BuildOtherNamesOnRebuildsFromTheStyleParts) {
  MakeImported(800, 200, 0);
  TagDictPutString(font_, kTagFamilyName, 0, "My Font 2");
  // Short forms on purpose: "Bd" and "Cond" must be matched to their table rows and come out as
  // "Bold" and "Condensed" in the built names.
  TagDictPutString(font_, kTagNameWeight, 0, "Bd");
  TagDictPutString(font_, kTagNameWidth, 0, "Cond");
  TagDictPutString(font_, kTagNameSlope, 0, "Italic");
  PutLong(font_, kTagBuildOtherNamesAutomaticaly, 0, 1);
  PutLong(font_, kTagBuildTypographicStyleNameAutomaticaly, 0, 1);
  ASSERT_TRUE(FontBuildNames(font_, false));
  EXPECT_EQ(Str(kTagStyleName), "Bold Condensed Italic");
  EXPECT_EQ(Str(kTagName), "My Font 2 Bold Condensed Italic");
  // The PostScript name loses the spaces and also the family's final "2", while the full name
  // above keeps them.
  EXPECT_EQ(Str(kTagPostScriptFontName), "MyFont-BoldCondensedItalic");
  // The group name takes the width as it was typed, "Cond", not the row's name.
  EXPECT_EQ(Str(kTagStylingGroupName), "My Font 2 Cond");
  // 33 is 32 + 1; the 1 is the same value that gives an Italic slope when it stands alone.
  EXPECT_EQ(TagLong(font_, kTagStylingLinkValue), 33);
  EXPECT_EQ(Str(kTagNameWidth), "Condensed");  // stored by the row's name
  EXPECT_EQ(TagLong(font_, kTagIsFixedWidth), 0);
}

TEST_F(FontAutoInfoTest, SaveRefreshResetsTheItalicAngleAndRebuildsCredits) {
  // Building as a new font turns on the dimension and credit switches, without which the refresh
  // below would do nothing.
  ASSERT_TRUE(FontBuildNames(font_, true));
  PutReal(font_, kTagItalicAngle, 0, F(-12));
  LODictPutString(TagObject(font_, kTagCopyright), 0, "Acme");
  // A stale notice, to show that the refresh replaces existing text and does not merely fill gaps.
  TagDictPutString(font_, kTagNotice, 0, "old");
  ASSERT_TRUE(FontAutocalcDimensions(font_));
  EXPECT_DOUBLE_EQ(Real(kTagItalicAngle), 0);
  EXPECT_GT(Real(kTagDescent), 0);
  EXPECT_TRUE(Str(kTagNotice).starts_with("Untitled Regular is a font by Acme, designed by Ann Smith in "))
      << Str(kTagNotice);
  EXPECT_TRUE(Credit(2).starts_with("Copyright (c) ")) << Credit(2);
  EXPECT_EQ(Credit(3), "Untitled is a trademark of Acme.");

  // With both switches off nothing is touched.
  PutLong(font_, kTagAutocalculateFontDimensions, 0, 0);
  PutLong(font_, kTagBuildCreditsAutomaticaly, 0, 0);
  PutReal(font_, kTagItalicAngle, 0, F(-12));
  TagDictPutString(font_, kTagNotice, 0, "kept");
  // Having nothing to do is still success: the call returns true and leaves the angle and notice
  // alone.
  ASSERT_TRUE(FontAutocalcDimensions(font_));
  EXPECT_DOUBLE_EQ(Real(kTagItalicAngle), -12);
  EXPECT_EQ(Str(kTagNotice), "kept");
}

TEST_F(FontAutoInfoTest, UnloadableNamingTablesChangeNothing) {
  // Claims one item for the slope table and -1 for every other list, so the tables cannot be
  // loaded. Static because the source is handed over by pointer.
  static const ListTextSource broken = {
      [](std::string_view name) -> int32_t { return name == "FontInfoSlopeTable" ? 1 : -1; },
      [](std::string_view, int32_t) { return std::string("0"); }};
  SetListTextSource(&broken);
  // Tables loaded earlier would hide the broken source; releasing them forces a new load.
  ReleaseNamingTables();
  EXPECT_FALSE(FontBuildNames(font_, true));
  // A new font would have gained both tags, so their absence shows that the failure came before
  // anything was written.
  EXPECT_FALSE(TagKnown(font_, kTagLineHeight));
  EXPECT_FALSE(TagKnown(font_, kTagHintingOptions));
  // Set by hand, since the failed build left the switch unset and the refresh would otherwise have
  // no work that needs the tables.
  PutLong(font_, kTagAutocalculateFontDimensions, 0, 1);
  PutReal(font_, kTagItalicAngle, 0, F(-12));
  EXPECT_FALSE(FontAutocalcDimensions(font_));
  EXPECT_DOUBLE_EQ(Real(kTagItalicAngle), -12);
}

}  // namespace
