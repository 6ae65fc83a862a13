#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "font_fixtures.h"
#include "fontlib/font/font.h"
#include "fontlib/font/name_lists.h"
#include "fontlib/glyph/glyph.h"
#include "recipe_fixtures.h"
#include "tests/support/run_program.h"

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

// An offset of more thousandths of an em than 32 bits hold saturates as it is read and places
// the accent with the library's 32-bit wrapping arithmetic, the low 16 bits kept as every
// component offset keeps them; it must not overflow on the way.
TEST(Recipes, AnOffsetBeyondThirtyTwoBitsPlacesTheAccentWithoutOverflow) {
  RecipeFont f;
  const struct {
    const char* recipe;
    int16_t x;
  } cases[] = {
      {"A+<99999999999999acute", -99},  // (0 - 100 - (2^31 - 1)) as 32 bits, low 16 bits
      {"A+>99999999999999acute", 359},  // (600 - 240 + (2^31 - 1)) as 32 bits, low 16 bits
  };
  for (const auto& c : cases) {
    auto built = f.Build(c.recipe);
    ASSERT_TRUE(built) << c.recipe;
    ASSERT_EQ(built->components->count, 2) << c.recipe;
    EXPECT_EQ(OffsetOf(*built, 1).x, c.x) << c.recipe;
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
  EXPECT_FALSE(fi->HasParts(kPartComponents));  // copied outlines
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
  EXPECT_FALSE(decomposed->HasParts(kPartComponents));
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

namespace fontlib {
namespace {

// Glyphs of DejaVu Sans as fontTools reads them: advances, Unicode values, boxes (as box
// outlines), mark anchors and the offsets of the font's own composite glyphs.
struct DejaVuSubset {
  DejaVuSubset() {
    std::string dump;
    std::vector<std::string> argv = {"/usr/bin/python3", QUILL_SOURCE_DIR "/tests/fontlib/font/glyph_subset_dump.py",
                                     "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
    for (const char* n : {"A", "a", "o", "acute", "acutecomb", "gravecomb", "uni0327", "Aacute", "Agrave", "aacute"}) {
      argv.push_back(n);
    }
    status = quill::testing::RunProgram(argv, &dump);
    std::istringstream in(dump);
    std::string kind;
    while (in >> kind) {
      if (kind == "metrics") {
        int32_t upm = 0;
        in >> upm >> font.masters.records[0].capHeight >> font.masters.records[0].xHeight;
        font.info.unitsPerEm = static_cast<uint16_t>(upm);
      } else if (kind == "glyph") {
        std::string name;
        int32_t advance = 0, code = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        in >> name >> advance >> code >> x0 >> y0 >> x1 >> y1;
        GLYPH* g = testing::AppendNamed(font, name.c_str(), {}, static_cast<int16_t>(advance));
        if (code >= 0) g->AddUnicode(static_cast<uint32_t>(code));
        if (x1 >= x0) testing::AddBox(g, x0, y0, x1, y1);
      } else if (kind == "anchor") {
        std::string glyph, name;
        int32_t x = 0, y = 0;
        in >> glyph >> name >> x >> y;
        testing::AddAnchor(font.FindGlyphNamed(glyph.c_str()), name.c_str(), x, y);
      } else if (kind == "component") {
        std::string glyph, part;
        int32_t x = 0, y = 0;
        in >> glyph >> part >> x >> y;
        composites[glyph] = SHORTPOINT(x, y);
      }
    }
  }
  SHORTPOINT AccentOffset(const char* recipe) {
    std::unique_ptr<GLYPH> g(font.BuildGlyphFromRecipe(recipe, nullptr, 0, 0));
    EXPECT_TRUE(g && g->components != nullptr && g->components->count == 2) << recipe;
    return g && g->components && g->components->count == 2 ? g->components->data[1].offsets[0] : SHORTPOINT(-9999, -9999);
  }
  testing::LibraryScope library;
  FONT font{0};
  int status = -1;
  std::map<std::string, SHORTPOINT> composites;
};

TEST(Recipes, DejaVuAccentsOnAnchorsAndBoxes) {
  DejaVuSubset f;
  ASSERT_EQ(f.status, 0);
  // On anchors: where the font's mark positioning puts the mark, which is also where the
  // font's own composites put their accents.
  SHORTPOINT onA = f.AccentOffset("A+acutecomb=Aacute");
  EXPECT_EQ(onA.x, f.composites["Aacute"].x);
  EXPECT_EQ(onA.y, f.composites["Aacute"].y);
  SHORTPOINT graveOnA = f.AccentOffset("A+gravecomb=Agrave");
  EXPECT_EQ(graveOnA.x, f.composites["Agrave"].x);
  EXPECT_EQ(graveOnA.y, f.composites["Agrave"].y);
  SHORTPOINT onLowerA = f.AccentOffset("a+acutecomb");
  EXPECT_EQ(onLowerA.x, 586 + 512);  // a's "top" less acutecomb's "_top"
  EXPECT_EQ(onLowerA.y, 0);
  SHORTPOINT cedilla = f.AccentOffset("A+uni0327");  // a bottom accent: the "bottom" anchors
  EXPECT_EQ(cedilla.x, 1279 + 489);
  EXPECT_EQ(cedilla.y, 0);
  // By boxes (the spacing acute has no anchors): centred over the advance, raised over a
  // capital by cap height less x-height.
  const GLYPH* acute = f.font.FindGlyphNamed("acute");
  BOX box;
  acute->GetBounds(&box, 0);
  SHORTPOINT overA = f.AccentOffset("A+acute");
  EXPECT_EQ(overA.x, (1401 - box.min.x - box.max.x) / 2);
  EXPECT_EQ(overA.y, f.font.masters.records[0].capHeight - f.font.masters.records[0].xHeight);
  SHORTPOINT overO = f.AccentOffset("o+acute");
  EXPECT_EQ(overO.x, (1253 - box.min.x - box.max.x) / 2);
  EXPECT_EQ(overO.y, 0);
  SHORTPOINT left = f.AccentOffset("A+<acute");
  EXPECT_EQ(left.x, 16 - box.min.x);  // A's left edge
}

}  // namespace
}  // namespace fontlib
