#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "font_fixtures.h"
#include "fontlib/font/font.h"
#include "fontlib/font/name_lists.h"
#include "fontlib/glyph/glyph.h"
#include "recipe_fixtures.h"

namespace fontlib {
namespace {

// A (uppercase, 600 wide, box 0..600 x 0..700), acute (a top accent above the x-height),
// cedilla (a bottom accent), f and i with a pair f-i of -20, a (a lowercase letter).
struct RecipeFont {
  RecipeFont() {
    font.masters.records[0].capHeight = 700;
    font.masters.records[0].xHeight = 500;
    testing::AddBox(testing::AppendNamed(font, "A", {0x41}, 600), 0, 0, 600, 700);
    testing::AddBox(testing::AppendNamed(font, "acute", {0xB4}, 300), 100, 520, 240, 680);
    testing::AddBox(testing::AppendNamed(font, "cedilla", {0xB8}, 300), 80, -200, 220, 0);
    testing::AddBox(testing::AppendNamed(font, "f", {0x66}, 350), 20, 0, 330, 720);
    testing::AddBox(testing::AppendNamed(font, "i", {0x69}, 250), 30, 0, 220, 700);
    testing::AddBox(testing::AppendNamed(font, "a", {0x61}, 520), 40, 0, 480, 500);
    testing::AddPair(font.GetGlyph(3), 4, -20);
  }
  std::unique_ptr<GLYPH> Build(const char* recipe, const char* name = nullptr, int rtl = 0, uint16_t options = 0) {
    return std::unique_ptr<GLYPH>(font.BuildGlyphFromRecipe(recipe, name, rtl, options));
  }
  testing::LibraryScope library;
  FONT font{0};
};

SHORTPOINT OffsetOf(const GLYPH& g, int32_t c) { return g.components->data[c].offsets[0]; }

TEST(Recipes, AccentByBox) {
  RecipeFont f;
  auto g = f.Build("A+acute=Aacute");
  ASSERT_TRUE(g);
  EXPECT_STREQ(g->GetName(), "Aacute");
  EXPECT_EQ(g->GetUnicode(0), 0xC1u);
  ASSERT_EQ(g->components->count, 2);
  EXPECT_EQ(g->components->data[0].glyph, 0);
  EXPECT_EQ(g->components->data[1].glyph, 1);
  // Centred over A's advance, (600 - 100 - 240) / 2, and raised by cap height - x-height.
  EXPECT_EQ(OffsetOf(*g, 1).x, 130);
  EXPECT_EQ(OffsetOf(*g, 1).y, 200);
  EXPECT_EQ(g->advances[0].x, 600);
  struct Case {
    const char* recipe;
    int32_t x, y;
    double scale;
  } cases[] = {
      {"A+<50acute", 0 - 100 - 50, 200, 1.0},   // left edges aligned, 5 % of the em further left
      {"A+>acute", 600 - 240, 200, 1.0},        // right edges aligned
      {"A+|120~acute", 120, 0, 1.0},            // absolute, no vertical shift
      {"A+*80acute", 130, 200, 0.8},            // scaled; placed from the unscaled box
      {"A+cedilla", 150, 0, 1.0},               // bottom of the accent below half the x-height
      {"A+^cedilla", 150, 200, 1.0},
  };
  for (const Case& c : cases) {
    auto built = f.Build(c.recipe);
    ASSERT_TRUE(built) << c.recipe;
    ASSERT_EQ(built->components->count, 2) << c.recipe;
    EXPECT_EQ(OffsetOf(*built, 1).x, c.x) << c.recipe;
    EXPECT_EQ(OffsetOf(*built, 1).y, c.y) << c.recipe;
    EXPECT_EQ(built->components->data[1].scales[0].x, c.scale) << c.recipe;
  }
}

TEST(Recipes, AccentByAnchors) {
  RecipeFont f;
  testing::AddAnchor(f.font.GetGlyph(0), "top", 310, 720);
  testing::AddAnchor(f.font.GetGlyph(1), "_top", 170, 500);
  auto g = f.Build("A+acute=Aacute");
  EXPECT_EQ(OffsetOf(*g, 1).x, 140);
  EXPECT_EQ(OffsetOf(*g, 1).y, 220);
  // Without "top" on the base, the first base anchor with a matching "_" anchor decides.
  testing::AddAnchor(f.font.GetGlyph(2), "_ogonek", 150, 0);
  testing::AddAnchor(f.font.GetGlyph(0), "ogonek", 500, 10);
  auto h = f.Build("A+cedilla");
  EXPECT_EQ(OffsetOf(*h, 1).x, 350);  // "bottom" missing on A: ogonek / _ogonek
  EXPECT_EQ(OffsetOf(*h, 1).y, 10);
}

TEST(Recipes, JoinsWithKerning) {
  RecipeFont f;
  auto fi = f.Build("f_i");
  ASSERT_TRUE(fi);
  EXPECT_STREQ(fi->GetName(), "f_i");
  EXPECT_EQ(fi->advances[0].x, 350 + 250 - 20);
  EXPECT_EQ(fi->components->count, 0);  // copied outlines
  ASSERT_EQ(fi->nodeCount, 8);
  EXPECT_EQ(fi->GetNode(4)->Point(1, 0, 0).x, 350 - 20 + 30);
  auto refs = f.Build("f_i", nullptr, 0, 1);
  ASSERT_EQ(refs->components->count, 2);
  EXPECT_EQ(OffsetOf(*refs, 1).x, 330);
  auto rtl = f.Build("f_i", nullptr, 1, 1);
  ASSERT_EQ(rtl->components->count, 2);
  EXPECT_EQ(OffsetOf(*rtl, 0).x, 250 - 20);  // f moved right of i
  EXPECT_EQ(OffsetOf(*rtl, 1).x, 0);
  EXPECT_EQ(rtl->advances[0].x, 600);  // the kerning moves glyphs but is not in the advance
}

TEST(Recipes, CopiesVariantsAndNames) {
  RecipeFont f;
  EXPECT_EQ(f.Build("A"), nullptr);  // recipe and name equal, glyph exists: nothing
  auto copy = f.Build("A", "Alpha");
  ASSERT_TRUE(copy);
  EXPECT_STREQ(copy->GetName(), "Alpha");
  EXPECT_EQ(copy->nodeCount, 4);
  auto sc = f.Build("a.sc");
  EXPECT_STREQ(sc->GetName(), "a.sc");
  EXPECT_EQ(sc->nodeCount, 4);
  EXPECT_EQ(sc->advances[0].x, 520);
  auto missing = f.Build("q.sc");
  EXPECT_STREQ(missing->GetName(), "q.sc");
  EXPECT_EQ(missing->nodeCount, 0);
  EXPECT_EQ(missing->advances[0].x, 0);
  auto decomposed = f.Build("A+acute%");
  EXPECT_EQ(decomposed->components->count, 0);
  EXPECT_EQ(decomposed->nodeCount, 8);
  EXPECT_EQ(decomposed->GetNode(4)->Point(1, 0, 0).x, 100 + 130);
  EXPECT_EQ(f.Build(nullptr), nullptr);
  auto reference = f.Build("A", "Alpha", 0, 2);  // a reference instead of a copy
  ASSERT_EQ(reference->components->count, 1);
  EXPECT_EQ(reference->nodeCount, 0);
}

TEST(Recipes, QuotedNamesAndMissingParts) {
  RecipeFont f;
  testing::AppendNamed(f.font, "a+b", {}, 100);
  auto quoted = f.Build("'a+b'_i");
  EXPECT_EQ(quoted->advances[0].x, 350);
  auto noBase = f.Build("Q+acute=Qacute");  // the base stands as an empty placeholder
  EXPECT_EQ(noBase->components->count, 1);
  EXPECT_EQ(noBase->advances[0].x, 300);
  auto noAccent = f.Build("A+nothing");
  EXPECT_EQ(noAccent->components->count, 1);
  EXPECT_EQ(f.font.HasRecipeGlyphs("A+acute"), 1);
  EXPECT_EQ(f.font.HasRecipeGlyphs("A+ogonek"), 0);
  EXPECT_EQ(f.font.HasRecipeGlyphs(""), 0);
}

TEST(Recipes, AliasesChooseABuildableRecipe) {
  RecipeFont f;
  ALIASES aliases;
  ASSERT_EQ(aliases.Read("%%ZENTRAK ALIASES\nAogonek A+ogonek\nAogonek A+cedilla\n"), 1);
  SetLibraryAliases(&aliases);
  auto g = f.Build("Aogonek");
  ASSERT_TRUE(g);
  EXPECT_STREQ(g->GetName(), "Aogonek");
  ASSERT_EQ(g->components->count, 2);
  EXPECT_EQ(g->components->data[1].glyph, 2);  // cedilla
  ALIASES none;
  ASSERT_EQ(none.Read("%%ZENTRAK ALIASES\nAogonek A+ogonek\nAogonek A+breve\n"), 1);
  SetLibraryAliases(&none);
  auto first = f.Build("Aogonek");
  EXPECT_EQ(first->components->count, 1);  // the first alias: A alone
  SetLibraryAliases(nullptr);
}

}  // namespace
}  // namespace fontlib
