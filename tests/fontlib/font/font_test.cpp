#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "fontlib/font/encoding.h"
#include "fontlib/font/font.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/glyph/glyph.h"

namespace fontlib {
namespace {

GLYPH* AddGlyph(FONT& font, const char* name, int16_t width, int32_t masters = 1) {
  auto* g = new GLYPH(masters);
  g->SetName(name, 0);
  for (int32_t m = 0; m < masters; ++m) g->advances[m].x = static_cast<int16_t>(width + 10 * m);
  font.glyphs->Append(&g, 1);
  return g;
}

std::vector<std::string> g_notices;

void RecordNotice(int32_t kind, FONT* font, intptr_t argument) {
  if (kind == kNoticeGlyphRemoved) {
    // The glyph about to go is still in the list at that index.
    GLYPH* g = font->GetGlyph(static_cast<int32_t>(argument));
    g_notices.push_back("removed " + std::to_string(argument) + " " + (g ? g->GetName() : "?"));
  } else if (kind == kNoticeGlyphMoved) {
    const auto* move = reinterpret_cast<const POINT*>(argument);
    g_notices.push_back("moved " + std::to_string(move->x) + ">" + std::to_string(move->y));
  } else {
    const auto* map = reinterpret_cast<const int32_t*>(argument);
    g_notices.push_back("renumbered " + std::to_string(map[0]));
  }
}

TEST(Font, TwoAxesFourMastersBuiltRenamedRenumberedAndDestroyed) {
  g_notices.clear();
  int32_t live = FONT::LiveFonts();
  {
    FONT font(1);
    EXPECT_EQ(FONT::LiveFonts(), live + 1);
    ASSERT_NE(font.encoding, nullptr);
    EXPECT_STREQ(font.encoding->NameAt(65), "_0065");
    EXPECT_EQ(font.encodingKind, 1);
    ASSERT_TRUE(font.design->AddAxis("Weight"));
    ASSERT_TRUE(font.design->AddAxis("Width"));
    EXPECT_EQ(font.design->masterCount, 4);
    for (const char* name : {"A", "B", "C", "D", "E"}) AddGlyph(font, name, 500, 4);
    font.info.fontName = strdup("Sans-MM");
    font.GetGlyph(1)->SetName("Bee", 1);
    font.changeCallback = RecordNotice;

    font.BeginRenumbering();
    font.MarkGlyphDeleted(1);
    font.MarkGlyphDeleted(3);
    std::vector<int32_t> map;
    for (int32_t i = 0; i < 5; ++i) map.push_back(font.RenumberedIndex(i));
    EXPECT_EQ(map, (std::vector<int32_t>{0, -1, 1, -1, 2}));
    EXPECT_EQ(font.RenumberedIndex(5), -1);
    font.NotifyRenumbered(font.renumberMap);
    font.EndRenumbering();
    EXPECT_EQ(font.RenumberedIndex(0), -1);
    font.NotifyGlyphMoved(4, 0);
    font.NotifyGlyphMoved(2, 3);
  }
  EXPECT_EQ(FONT::LiveFonts(), live);
  EXPECT_EQ(g_notices, (std::vector<std::string>{"renumbered 0", "moved 4>0", "moved 2>3", "removed 0 A",
                                                 "removed 1 Bee", "removed 2 C", "removed 3 D", "removed 4 E"}));
}

TEST(Font, GlyphsRecordsAndModifiedFlag) {
  FONT font(0);
  EXPECT_EQ(font.encoding, nullptr);
  EXPECT_EQ(font.slots->At(-1)[0], -1);
  AddGlyph(font, "a", 500);
  GLYPH* none = nullptr;
  font.glyphs->Append(&none, 1);
  EXPECT_EQ(font.GetGlyph(-1), nullptr);
  EXPECT_EQ(font.GetGlyph(2), nullptr);
  EXPECT_EQ(font.GetGlyph(1), nullptr);
  EXPECT_NE(font.GetGlyph(0), nullptr);
  EXPECT_NE(font.GetMasterRecord(15), nullptr);
  EXPECT_EQ(font.GetMasterRecord(16), nullptr);
  EXPECT_EQ(font.GetMasterRecord(-1), nullptr);
  static int calls;
  calls = 0;
  font.modifiedCallback = [](FONT*) { ++calls; };
  font.SetModified(1);
  font.SetModified(1);
  EXPECT_EQ(calls, 1);
  font.glyphMarks.Append(std::vector<int32_t>{4, 1, 7, 2}.data(), 4);
  font.DropGlyphMarkRange(1, 2);
  EXPECT_EQ(std::vector<int32_t>(font.glyphMarks.data, font.glyphMarks.data + font.glyphMarks.count),
            (std::vector<int32_t>{2, 5}));
  const int32_t map[6] = {0, 1, -1, 3, 4, 0};
  font.RemapGlyphMarks(map, 6);
  EXPECT_EQ(std::vector<int32_t>(font.glyphMarks.data, font.glyphMarks.data + font.glyphMarks.count),
            (std::vector<int32_t>{0}));
  // Marks past the map name no glyph: dropped, never read through the map.
  font.glyphMarks.Append(std::vector<int32_t>{1, 6, 1000000, -4}.data(), 4);
  font.RemapGlyphMarks(map, 6);
  EXPECT_EQ(std::vector<int32_t>(font.glyphMarks.data, font.glyphMarks.data + font.glyphMarks.count),
            (std::vector<int32_t>{0, 1}));
}

TEST(Font, NewGlyphNamesOnlyFromAValidatedFormat) {
  struct Case {
    const char* format;
    bool accepted;
  } cases[] = {{"_%u", true},     {"g%04X.alt", true}, {"%d%%", true}, {"%s", false},
               {"%u%u", false},   {"%n", false},       {"%*d", false}, {"%lu", false},
               {"plain", false},  {"%", false},
               {"%99u", true},    {"%.99u", true},     {"%0999999999u", false}, {"%.100u", false}};
  for (const Case& c : cases) EXPECT_EQ(IsValidNumberFormat(c.format), c.accepted) << c.format;
  FONT font(0);
  char name[32];
  font.FormatNewGlyphName(name, sizeof name, 7);
  EXPECT_STREQ(name, "_7");
  EXPECT_FALSE(font.SetNewGlyphNameFormat("%s%n"));
  EXPECT_TRUE(font.SetNewGlyphNameFormat("g%04X"));
  font.FormatNewGlyphName(name, sizeof name, 255);
  EXPECT_STREQ(name, "g00FF");
  std::strcpy(font.newGlyphNameFormat, "%s");  // written directly, bypassing the check
  font.FormatNewGlyphName(name, sizeof name, 3);
  EXPECT_STREQ(name, "_3");
}

TEST(Font, NamesAndWeightWords) {
  FONT font(0);
  EXPECT_EQ(font.FullOrFontName(), nullptr);
  font.info.fontName = strdup("Sans-Bold");
  EXPECT_STREQ(font.FullOrFontName(), "Sans-Bold");
  font.info.fullName = strdup("Sans Bold");
  EXPECT_STREQ(font.FullOrFontName(), "Sans Bold");
  char word[16];
  MM_WEIGHTS w(2);
  w.SetEqual();
  font.InstanceWeightWord(word, sizeof word, &w);
  EXPECT_STREQ(word, "Normal");
  font.info.weightWord = strdup("ALL");
  font.masters.records[1].forceBold = 1;
  font.InstanceWeightWord(word, sizeof word, &w);
  EXPECT_STREQ(word, "Bold");
  EXPECT_EQ(font.HasPanose(), 0);
  font.info.panose[9] = 1;
  EXPECT_EQ(font.HasPanose(), 1);
}

TEST(Font, AverageWidthUsesTheLetterWeightingOnlyWhenComplete) {
  FONT font(0);
  const char* letters[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n",
                           "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "space"};
  for (const char* name : letters) AddGlyph(font, name, std::string(name) == "e" ? 1000 : 500);
  font.ComputeAverageWidth(0);
  EXPECT_EQ(font.masters.records[0].avgWidth, 550);  // e weighs 100 of 1000
  EXPECT_EQ(font.masters.records[0].maxWidth, 1000);
  AddGlyph(font, "a", 500);  // total 1064: the plain average
  font.ComputeAverageWidth(-1);
  EXPECT_EQ(font.masters.records[0].avgWidth, (26 * 500 + 1000 + 500) / 28);
  font.GetGlyph(4)->advances[0].x = 100;
  font.ComputeAverageWidth(0);
  EXPECT_EQ(font.masters.records[0].maxWidth, 1000);  // never lowered
}

TEST(Font, Monospace) {
  struct Case {
    std::vector<int16_t> widths;
    int expected;
  } cases[] = {{{0, 600, 600}, 1}, {{600, 0, 600}, 0}, {{}, 1}, {{600, 600, 601}, 0}};
  for (const Case& c : cases) {
    FONT font(0);
    for (int16_t w : c.widths) AddGlyph(font, "x", w);
    EXPECT_EQ(font.IsMonospaced(), c.expected);
  }
}

TEST(Font, HintValuesBetweenSingleMasterFonts) {
  FONT a(0), b(0);
  b.info.stemSnapHCount = 2;
  b.masters.records[0].stemSnapH[1] = 88;
  b.info.blueValuesCount = 2;
  b.masters.records[0].blueValues[1] = 15;
  a.info.blueValuesCount = 2;
  a.masters.records[0].blueValues[1] = 12;
  a.CopyMissingHintValues(&b);
  EXPECT_EQ(a.info.stemSnapHCount, 2);
  EXPECT_EQ(a.masters.records[0].stemSnapH[1], 88);
  EXPECT_EQ(a.masters.records[0].blueValues[1], 12);  // present already
  EXPECT_EQ(a.HasMatchingHintValues(&b), 0);
  a.masters.records[0].blueValues[1] = 15;
  EXPECT_EQ(a.HasMatchingHintValues(&b), 1);
  FONT mm(0);
  mm.design->AddAxis("Weight");
  mm.CopyMissingHintValues(&b);
  EXPECT_EQ(mm.info.stemSnapHCount, 0);
}

TEST(Font, AlignmentAndAutohintZones) {
  FONT font(0);
  const int32_t blues[] = {-15, 0, 500, 515, 700, 712};
  std::copy(std::begin(blues), std::end(blues), font.masters.records[0].blueValues);
  font.info.blueValuesCount = 6;
  font.masters.records[0].otherBlues[0] = -250;
  font.masters.records[0].otherBlues[1] = -240;
  font.info.otherBluesCount = 2;
  font.BuildAlignmentZones();
  ASSERT_EQ(font.ttInfo.bottomZones.count, 2);
  ASSERT_EQ(font.ttInfo.topZones.count, 2);
  const TT_ZONE& b0 = font.ttInfo.bottomZones.data[0];
  const TT_ZONE& b1 = font.ttInfo.bottomZones.data[1];
  EXPECT_EQ(b0.position, 0);
  EXPECT_EQ(b0.width, 15);
  EXPECT_STREQ(b0.name, "b: 0");
  EXPECT_EQ(b1.position, -240);
  EXPECT_EQ(b1.width, 10);
  EXPECT_STREQ(b1.name, "b: 1");
  EXPECT_STREQ(font.ttInfo.topZones.data[1].name, "t: 1");
  EXPECT_EQ(font.ttInfo.topZones.data[1].position, 700);
  EXPECT_EQ(font.ttInfo.topZones.data[1].width, 12);

  int32_t pairs[24];
  ASSERT_EQ(font.GetAutohintZones(pairs, 12, 0), 4);
  EXPECT_EQ(std::vector<int32_t>(pairs, pairs + 8),
            (std::vector<int32_t>{-15, 15, 515, -15, 712, -12, -250, 10}));
  EXPECT_EQ(font.GetAutohintZones(pairs, 2, 0), 2);  // never more than the room
}

TEST(Font, WidthFittingMovesAlongTheWidthAxis) {
  FONT font(0);
  font.design->AddAxis("Weight");
  font.design->AddAxis("Width");
  GLYPH* g = AddGlyph(font, "n", 0, 4);
  const int16_t widths[4] = {400, 500, 600, 700};  // (wt, wd): (0,0) (1,0) (0,1) (1,1)
  for (int m = 0; m < 4; ++m) g->advances[m].x = widths[m];
  MM_COORDS c;
  c.values[0] = 0;
  c.values[1] = 0;
  MM_WEIGHTS w;
  font.design->WeightsFromCoordinates(c, &w);
  int32_t target = 500;  // halfway between 400 and 600 at weight 0
  font.FitWidthAxis(&w, g, &target);
  MM_COORDS fitted;
  font.design->InstanceCoordinates(w, &fitted);
  EXPECT_NEAR(fitted.values[1], 500, 1e-9);
  EXPECT_NEAR(fitted.values[0], 0, 1e-9);
  target = 2000;
  font.FitWidthAxis(&w, g, &target);
  font.design->InstanceCoordinates(w, &fitted);
  EXPECT_NEAR(fitted.values[1], 1000, 1e-9);
  font.FitWidthAxis(&w, g, nullptr);
  font.design->InstanceCoordinates(w, &fitted);
  EXPECT_NEAR(fitted.values[1], 0, 1e-9);
}

TEST(Font, ReorderMastersAndTrueTypeReset) {
  FONT font(0);
  font.design->AddAxis("Weight");
  GLYPH* g = AddGlyph(font, "a", 500, 2);
  font.masters.records[0].stdVW = 80;
  font.masters.records[1].stdVW = 160;
  const int32_t order[2] = {1, 0};
  font.ReorderMasters(order);
  EXPECT_EQ(font.masters.records[0].stdVW, 160);
  EXPECT_EQ(g->advances[0].x, 510);
  EXPECT_EQ(font.modified, 1);

  g->ttGlyph = nullptr;
  EXPECT_EQ(font.HasTrueTypeHints(nullptr), 0);
  g->ttInstructions = static_cast<uint8_t*>(std::malloc(2));
  g->ttInstructionCount = 2;
  const int32_t none[1] = {0};
  EXPECT_EQ(font.HasTrueTypeHints(none), 0);
  EXPECT_EQ(font.HasTrueTypeHints(nullptr), 1);
  font.ttInfo.prep = {1};
  font.info.unitsPerEm = 2048;
  font.ResetTrueTypeData();
  EXPECT_TRUE(font.ttInfo.prep.empty());
  EXPECT_EQ(font.ttInfo.unitsPerEm, 2048);
}

}  // namespace
}  // namespace fontlib
