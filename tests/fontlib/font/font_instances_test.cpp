/*
 * Derives one-master fonts from a two-master font, copies a whole font and copies classes between
 * fonts, then checks names, blended numbers and texts in the result. TwoMasters differs between
 * its masters in advance, outline and kerning, and its At() supplies the master weights that
 * MakeInstance takes. The instances are new fonts owned by the tests. CopyClasses asks a callback
 * about missing glyphs, and the tests answer it with AnswerWith.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "font_fixtures.h"
#include "fontlib/font/font.h"
#include "fontlib/font/mm_design.h"
#include "fontlib/glyph/glyph.h"
#include "recipe_fixtures.h"

namespace fontlib {
namespace {

// A two-master weight font: "a" is a box 100 wide in master 0 and 110 in master 1.
struct TwoMasters {
  TwoMasters() {
    font.design->AddAxis("Weight");
    font.info.familyName = strdup("Sans MM");
    GLYPH* a = testing::AppendNamed(font, "a", {0x61}, 500, 2);
    a->advances[1].x = 600;
    testing::AddBox(a, 0, 0, 100, 500);
    testing::AddPair(a, 0, -10, 0);
    testing::AddPair(a, 0, -30, 1);
  }
  // Turns a weight on the 0..1000 axis into master weights: 500 gives each master one half.
  MM_WEIGHTS At(double weight) const {
    MM_COORDS c;
    c.values[0] = weight;
    MM_WEIGHTS w;
    font.design->WeightsFromCoordinates(c, &w);
    return w;
  }
  FONT font{0};
};

std::string Text(const char* s) { return s != nullptr ? s : "<null>"; }

TEST(FontInstances, InstanceNames) {
  TwoMasters t;
  MM_COORDS c;
  t.font.design->InstanceCoordinates(t.At(700), &c);
  ASSERT_NEAR(c.values[0], 700, 0.5);
  std::unique_ptr<FONT> bold(t.font.MakeInstance(nullptr, t.At(700), 0, "Bold"));
  // The trailing "MM" of the family name is dropped, and the style is joined with a blank in the
  // full name and a hyphen in the font name.
  EXPECT_EQ(Text(bold->info.familyName), "Sans");
  EXPECT_EQ(Text(bold->info.fullName), "Sans Bold");
  EXPECT_EQ(Text(bold->info.fontName), "Sans-Bold");
  EXPECT_EQ(Text(bold->info.styleName), "Bold");
  EXPECT_EQ(Text(bold->info.weightWord), "Bold");
  EXPECT_EQ(bold->info.weightClass, 700);
  std::free(t.font.info.familyName);
  // The name came from strdup, so free matches it, and the null keeps the font from holding a dead
  // pointer. Without a family name "Untitled" steps in; blanks and brackets drop out of the font
  // name.
  t.font.info.familyName = nullptr;
  std::unique_ptr<FONT> odd(t.font.MakeInstance(nullptr, t.At(300), 0, "Light [Test]"));
  EXPECT_EQ(Text(odd->info.fullName), "Untitled Light [Test]");
  EXPECT_EQ(Text(odd->info.fontName), "Untitled-LightTest");
  EXPECT_EQ(Text(odd->info.weightWord), "Light");
}

TEST(FontInstances, InstanceGlyphsAndStems) {
  TwoMasters t;
  t.font.info.stemSnapHCount = 1;
  t.font.masters.records[0].stemSnapH[0] = 80;
  t.font.masters.records[1].stemSnapH[0] = 104;
  TT_STEM stem;
  stem.Clear();
  stem.Init(80, 1000);
  // The stem's width is also part of its name, so the instance has to rewrite both: 80 + (104 -
  // 80) / 2 = 92.
  std::snprintf(stem.name, sizeof stem.name, "Y: %d", 80);
  t.font.ttInfo.hStems.Append(&stem, 1);
  MM_WEIGHTS half = t.At(500);
  std::unique_ptr<FONT> mid(t.font.MakeInstance(nullptr, half, 1, nullptr));
  ASSERT_EQ(mid->GlyphCount(), 1);
  const GLYPH* a = mid->GetGlyph(0);
  EXPECT_EQ(a->masters, 1);
  EXPECT_EQ(a->advances[0].x, 550);
  EXPECT_EQ(a->GetNode(1)->Point(1, 0, 0).x, 105);  // 100 and 110 halfway
  EXPECT_EQ(a->firstValues->At(0)[0], -20);
  EXPECT_EQ(mid->masters.records[0].stemSnapH[0], 92);
  ASSERT_EQ(mid->ttInfo.hStems.count, 1);
  EXPECT_EQ(mid->ttInfo.hStems.data[0].width, 92);
  EXPECT_STREQ(mid->ttInfo.hStems.data[0].name, "Y: 92");
  // Exactly master 0: the TrueType stems keep the source's values.
  MM_WEIGHTS first;
  first.masters = 2;
  first.SetSingleMaster(0);
  std::unique_ptr<FONT> light(t.font.MakeInstance(nullptr, first, 0, nullptr));
  EXPECT_EQ(light->ttInfo.hStems.data[0].width, 80);
}

TEST(FontInstances, CopyFromMakesAnEqualFont) {
  TwoMasters t;
  char* cls = strdup("_a: a");
  t.font.classes.Append(&cls, 1);
  auto* table = new STORED_TABLE();
  table->data = {1, 2};
  t.font.storedTables.Append(&table, 1);
  t.font.BuildCodeMap(0x20, 0x7E, nullptr);
  FONT copy(0);
  testing::AppendNamed(copy, "old");
  copy.CopyFrom(&t.font, 1);
  EXPECT_EQ(copy.Equals(t.font), 1);
  ASSERT_EQ(copy.GlyphCount(), 1);
  EXPECT_STREQ(copy.GetGlyph(0)->GetName(), "a");
  EXPECT_EQ(copy.GetGlyph(0)->masters, 2);
  EXPECT_EQ(copy.CodeToGlyph(0x61), 0);
  ASSERT_EQ(copy.classes.count, 1);
  EXPECT_STREQ(copy.classes.data[0], "_a: a");
  EXPECT_EQ(copy.modified, 1);
}

// Records the names it was given and returns the prepared answer. The cast relies on context
// pointing to exactly this pair type, as reply does below.
int AnswerWith(const std::vector<std::string>& names, void* context) {
  auto* answer = static_cast<std::pair<int, std::vector<std::string>>*>(context);
  answer->second = names;
  return answer->first;
}

void AddClassWithFlags(FONT& font, const char* text) {
  char* copy = strdup(text);
  font.classes.Append(&copy, 1);
  ITEMARRAY<KERN_CLASS_INFO> records;
  // Storing writes the flags of the whole list at once, so the existing ones are loaded first;
  // otherwise earlier classes would lose theirs.
  font.LoadKerningClassFlags(&records);
  records.At(font.classes.count - 1)->left = 1;
  font.StoreKerningClassFlags(records);
}

TEST(FontInstances, CopyClassesBuildsOrDropsMissingMembers) {
  for (int answer : {1, 6}) {
    // Declared first so that it is destroyed last, after both fonts of this round.
    testing::LibraryScope library;
    FONT source(0);
    for (const char* n : {"A", "Agrave", "grave", "Z"}) testing::AppendNamed(source, n);
    AddClassWithFlags(source, "_A: A' Agrave");
    AddClassWithFlags(source, "_Z: Z");
    AddClassWithFlags(source, "metrics: A");
    FONT font(0);
    testing::AppendNamed(font, "A");
    testing::AppendNamed(font, "grave");
    char* own = strdup("_old: A");
    font.classes.Append(&own, 1);
    std::pair<int, std::vector<std::string>> reply{answer, {}};
    font.CopyClasses(&source, 0x02, AnswerWith, &reply);
    // Each missing member is reported once, in class order. Answer 1 adds a glyph Agrave and keeps
    // both classes; answer 6 strips the missing names, and "_Z", left without members, is not
    // copied.
    EXPECT_EQ(reply.second, (std::vector<std::string>{"Agrave", "Z"}));
    if (answer == 1) {
      ASSERT_EQ(font.classes.count, 2);
      // The font's own "_old" is gone and "metrics" was not taken. "_Z: Z" had no marked member,
      // so its first one gains the apostrophe.
      EXPECT_STREQ(font.classes.data[0], "_A: A' Agrave");
      EXPECT_STREQ(font.classes.data[1], "_Z: Z'");
      GLYPH* built = font.FindGlyphNamed("Agrave");
      ASSERT_NE(built, nullptr);
      EXPECT_EQ(built->label, 245);
    } else {
      ASSERT_EQ(font.classes.count, 1);
      EXPECT_STREQ(font.classes.data[0], "_A: A'");
      EXPECT_EQ(font.FindGlyphNamed("Agrave"), nullptr);
    }
    ITEMARRAY<KERN_CLASS_INFO> flags;
    font.LoadKerningClassFlags(&flags);
    EXPECT_EQ(flags.data[0].left, 1);
  }
}

}  // namespace
}  // namespace fontlib
