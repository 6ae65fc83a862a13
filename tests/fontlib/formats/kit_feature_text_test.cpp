// The feature text handed to the font development kit: the plain pair 'kern' feature with its
// lookup split, the test for a 'kern' feature in a text, and the font values written as
// table blocks, name records and patches.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/formats/kern_feature_block.h"
#include "fontlib/formats/kit_font_values.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/library_helpers.h"
#include "tests/fontlib/formats/sample_font.h"

namespace fontlib::test::kitfeatures {
namespace {

using fontlib::testing::NewGlyph;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

void Kern(FONT& font, int32_t left, int32_t right, int32_t value) {
  PAIR_REQUEST pair;
  pair.partner = right;
  pair.value = value;
  font.GetGlyph(left)->SetKerningPair(pair);
}

// A font of the named glyphs (null: an unnamed glyph).
std::unique_ptr<FONT> FontOf(const std::vector<const char*>& names) {
  auto font = std::make_unique<FONT>(0);
  for (const char* name : names) {
    GLYPH* g = NewGlyph(name != nullptr ? name : "x", 500);
    if (name == nullptr) g->SetName("", 0);
    font->glyphs->Append(&g, 1);
  }
  return font;
}

TEST(KernFeatureBlock, OnePairOnAnEmptyTextMakesSixLines) {
  auto font = FontOf({"A", "V"});
  Kern(*font, 0, 1, -80);
  std::string out;
  WriteKernFeatureBlock(*font, out, font->CountKerningPairs(0));
  EXPECT_EQ(Lines(out), (std::vector<std::string>{"languagesystem latn dflt;", "feature kern {", "lookup kern0 {",
                                                  "pos A V -80;", "} kern0;", "} kern;"}));
  std::string more = "# text\n";
  WriteKernFeatureBlock(*font, more, 1);
  EXPECT_EQ(more.find("languagesystem"), std::string::npos);
  std::string none;
  WriteKernFeatureBlock(*font, none, 0);
  EXPECT_TRUE(none.empty());
}

TEST(KernFeatureBlock, UnnamedGlyphsAndZeroValuesLeaveAnEmptyLookup) {
  auto font = FontOf({"A", nullptr, "V"});
  Kern(*font, 0, 1, -30);  // right glyph without a name
  Kern(*font, 1, 2, -40);  // left glyph without a name
  Kern(*font, 0, 2, 0);
  std::string out = "x\n";
  WriteKernFeatureBlock(*font, out, 2);
  EXPECT_EQ(Lines(out), (std::vector<std::string>{"x", "feature kern {", "lookup kern0 {", "} kern0;", "} kern;"}));
}

TEST(KernFeatureBlock, SmallestValuesFirstEachLookupInGlyphOrder) {
  auto font = FontOf({"A", "B", "C"});
  Kern(*font, 1, 0, 50);
  Kern(*font, 0, 2, -20);
  Kern(*font, 0, 1, 10);
  std::string out;
  WriteKernFeatureBlock(*font, out, 3);
  std::vector<std::string> lines = Lines(out);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.begin() + 6),
            (std::vector<std::string>{"pos A B 10;", "pos A C -20;", "pos B A 50;"}));
}

TEST(KernFeatureBlock, OneLeftGlyphSplitsAtPair15991) {
  // 32 + 6 + 4n passes 64000 at n = 15991: that pair opens lookup 1.
  const int32_t rights = 15995;
  auto font = std::make_unique<FONT>(0);
  GLYPH* left = NewGlyph("L", 500);
  font->glyphs->Append(&left, 1);
  for (int32_t k = 0; k < rights; ++k) {
    GLYPH* g = NewGlyph(("g" + std::to_string(k)).c_str(), 500);
    font->glyphs->Append(&g, 1);
  }
  for (int32_t k = 0; k < rights; ++k) Kern(*font, 0, k + 1, 1 + k / 1000);
  std::string out;
  WriteKernFeatureBlock(*font, out, font->CountKerningPairs(0));
  std::vector<std::string> lines = Lines(out);
  ASSERT_EQ(lines[2], "lookup kern0 {");
  const size_t opening = 3 + 15990 + 1;
  EXPECT_EQ(lines[opening - 1], "} kern0;");
  EXPECT_EQ(lines[opening], "lookup kern1 useExtension {");
  EXPECT_EQ(lines[opening + 1], "pos L g15990 16;");
  EXPECT_EQ(lines.back(), "} kern;");
}

TEST(KernFeatureBlock, PairOrderIsLeftRightValueUnsigned) {
  const KernPairEntry a{1, 2, 5}, b{1, 2, 6}, c{1, 3, -9}, d{-1, 0, 0};
  EXPECT_TRUE(KernPairOrder(a, b));
  EXPECT_TRUE(KernPairOrder(b, c));
  EXPECT_TRUE(KernPairOrder(c, d));  // -1 compares as the largest index
  EXPECT_FALSE(KernPairOrder(a, a));
}

TEST(KernFeatureBlock, FindsAKernFeatureInText) {
  const std::pair<const char*, bool> cases[] = {
      {"languagesystem DFLT dflt;\nfeature kern {\n pos A V -50;\n} kern;\n", true},
      {"feature liga { sub f i by fi; } liga;\nfeature mark { pos base a <anchor 0 0> mark @M; } mark;\n", false},
      {"", false},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(HasKernFeature(text), expected) << text;
}

// A code two glyphs hold goes to the first of them in the glyph order only: the kit refuses a
// cmap that maps one code to two glyphs.
TEST(KitFontValues, TheGlyphOrderGivesACodeToOneGlyph) {
  auto font = FontOf({".notdef", "Omega", "uni2126", "A"});
  font->GetGlyph(1)->AddUnicode(0x2126);
  font->GetGlyph(2)->AddUnicode(0x2126);
  font->GetGlyph(3)->AddUnicode(0x41);
  font->GetGlyph(3)->AddUnicode(0x2126);
  EXPECT_EQ(KitGlyphOrderFile(*font),
            ".notdef\t.notdef\nOmega\tOmega\tuni2126\nuni2126\tuni2126\nA\tA\tuni0041\n");
}

TEST(KitFontValues, RevisionRoundsHalvesDown) {
  const struct {
    int32_t major, minor, revision;
  } cases[] = {{1, 5, 65536 + 328}, {1, 500, 65536 + 32767}, {2, 0, 2 * 65536}, {0, 0, 65536}, {1, 1500, 65536 + 65469}};
  for (const auto& c : cases) EXPECT_EQ(KitFontRevision(c.major, c.minor), c.revision) << c.major << "." << c.minor;
}

TEST(KitFontValues, PostScriptNameKeepsPrintableCharacters) {
  EXPECT_EQ(KitPostScriptName("My Font", "Bold Italic"), "MyFont-BoldItalic");
  EXPECT_EQ(KitPostScriptName("My Font", "rEgUlAr"), "MyFont");
  EXPECT_EQ(KitPostScriptName("A(b)_[c]/\\?", "x y"), "Abc-xy");
}

TEST(KitFontValues, NameTextEscapesByPlatform) {
  EXPECT_EQ(KitNameText("Caf\xC3\xA9 \\", 3), "Caf\\00E9 \\005C");
  EXPECT_EQ(KitNameText("Caf\xC3\xA9", 1), "Caf\\E9");
  EXPECT_EQ(KitNameText(std::string(70000, 'a'), 3).size(), 65528u);
}

bool HasRecord(const std::vector<KitNameRecord>& list, int32_t id, int32_t platform) {
  for (const KitNameRecord& r : list) {
    if (r.nameId == id && r.platform == platform) return true;
  }
  return false;
}

TEST(KitFontValues, NameRecordsFollowTheFontsNames) {
  auto font = std::make_unique<FONT>(0);
  SetString(&font->info.familyName, "My Font");
  std::vector<KitNameRecord> list = KitNameRecords(*font);
  EXPECT_FALSE(HasRecord(list, 2, 3)) << "no style name, no record 2";
  EXPECT_TRUE(HasRecord(list, 16, 3));
  EXPECT_TRUE(HasRecord(list, 4, 1)) << "the Macintosh full name";
  EXPECT_TRUE(HasRecord(list, 3, 3)) << "a unique identifier is built when the font keeps none";
  for (const KitNameRecord& r : list) {
    if (r.nameId == 6) {
      EXPECT_EQ(r.text, "MyFont");
    }
    if (r.nameId == 4) {
      EXPECT_EQ(r.text, "My Font Regular");
    }
  }
  SetString(&font->info.styleName, "Bold");
  SetString(&font->info.typographicFamily, "My Font");
  SetString(&font->info.typographicStyle, "Bold");
  list = KitNameRecords(*font);
  EXPECT_FALSE(HasRecord(list, 16, 3));
  EXPECT_FALSE(HasRecord(list, 17, 1));
  EXPECT_TRUE(HasRecord(list, 2, 1));
}

TEST(KitFontValues, TheFontsOwnRecordsJoinByMode) {
  auto font = std::make_unique<FONT>(0);
  SetString(&font->info.familyName, "Generated");
  font->ttInfo.AddNameRecord(3, 1, 0x409, 1, "Own");
  font->ttInfo.AddNameRecord(3, 1, 0x40C, 9, "Moi");
  auto textOf = [](const std::vector<KitNameRecord>& list, int32_t id, int32_t language) {
    for (const KitNameRecord& r : list) {
      if (r.nameId == id && r.platform == 3 && r.language == language) return r.text;
    }
    return std::string("-");
  };
  const struct {
    int32_t mode;
    const char* family;
    const char* designer;
  } cases[] = {{kKitBothNames, "Own", "Moi"}, {kKitGeneratedNamesOnly, "Generated", "-"}, {kKitOwnNamesOnly, "Own", "Moi"}};
  for (const auto& c : cases) {
    std::vector<KitNameRecord> list = KitNameRecords(*font, c.mode);
    EXPECT_EQ(textOf(list, 1, 0x409), c.family) << c.mode;
    EXPECT_EQ(textOf(list, 9, 0x40C), c.designer) << c.mode;
    EXPECT_EQ(textOf(list, 4, 0x409) != "-", c.mode != kKitOwnNamesOnly) << c.mode;
  }
}

TEST(KitFontValues, SymbolFontsGetTheSymbolCodePageOnly) {
  auto font = fontlib::testing::MakeSampleFont();
  font->ttInfo.codePageRange[0] = 3;
  font->ttInfo.unicodeRange[0] = 7;
  font->encodingKind = 7;
  KitRangeWords pages = KitCodePageRanges(*font), ranges = KitUnicodeRanges(*font);
  EXPECT_TRUE(pages.set && ranges.set);
  EXPECT_EQ(pages.words[0], 0x80000000u);
  EXPECT_EQ(pages.words[1], 0u);
  EXPECT_EQ(ranges.words[0], 0u);
  font->encodingKind = 1;
  EXPECT_EQ(KitCodePageRanges(*font).words[0], 3u);
  EXPECT_EQ(KitUnicodeRanges(*font).words[0], 7u);
}

TEST(KitFontValues, PatchesScaleAndLandInTheTables) {
  auto font = fontlib::testing::MakeSampleFont();  // 2048 units, TrueType block 2048
  font->info.SetUnitsPerEm(1000);
  font->ttInfo.strikeoutSize = 103;  // 103 * 1000 / 2048 = 50.29
  font->info.weightClass = 700;
  font->info.versionMajor = 1;
  font->info.versionMinor = 5;
  KitPatch patch = KitPatchValues(*font);
  EXPECT_EQ(patch.os2Metrics[8], 50);
  std::vector<uint8_t> os2(96, 0);
  ApplyKitPatchToOs2(patch, os2);
  EXPECT_EQ(os2[26] << 8 | os2[27], 50);
  EXPECT_EQ(os2[88] << 8 | os2[89], 32) << "break character";
  sfnt::HeadFields head;
  ApplyKitPatchToHead(patch, head);
  EXPECT_EQ(head.fontRevision, 65536u + 328u);
  std::string tables;
  WriteKitFeatureTables(*font, tables);
  EXPECT_NE(tables.find("FontRevision 1.005;"), std::string::npos) << tables;
  EXPECT_NE(tables.find("Vendor \"QLMR\";"), std::string::npos);
  EXPECT_NE(tables.find("WeightClass 700;"), std::string::npos);
}

}  // namespace
}  // namespace fontlib::test::kitfeatures
