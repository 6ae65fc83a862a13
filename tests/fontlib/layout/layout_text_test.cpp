// The layout text utilities: tokens outside comments, whole-word replacement, line joining,
// code groups, hexadecimal codes and the component search.
#include <gtest/gtest.h>

#include <cstring>

#include "fontlib/glyph/glyph.h"
#include "fontlib/layout/layout_data.h"
#include "fontlib/layout/layout_text.h"

namespace fontlib::layout {
namespace {

// These tests check small text functions on literal input, mostly through tables of cases, and pin
// down what counts as a word, a line or a code group and what empty input gives. Word replacement
// is tried on single strings and then through a layout's class text and feature blocks together.
// The last test searches a glyph's components by glyph, offset and scale.
TEST(LayoutText, TokensOutsideComments) {
  char text[] = "# the feature below\nfeature liga {\n";
  char* found = FindToken(text, "feature", " \t\r\n");
  ASSERT_NE(found, nullptr);
  // The first line is 19 characters and a newline, so the second starts at 20; a match inside the
  // comment would give 6.
  EXPECT_EQ(found - text, 20) << "the token of the second line, not the comment's";
  char none[] = "# feature\n";
  EXPECT_EQ(FindToken(none, "feature", " \n"), nullptr);
  EXPECT_EQ(FindToken(nullptr, "feature", " "), nullptr);
}

TEST(LayoutText, WholeWordsAreReplaced) {
  struct Case {
    const char* text;
    const char* from;
    const char* to;
    const char* expected;  // null: no result
  };
  // An apostrophe ends a word but an underscore does not, so f' changes while f_i stays. Text
  // lacking the letters altogether, empty text and an empty search word give no result.
  const Case cases[] = {
      {"[A AE] A;", "A", "Aacute", "[Aacute AE] Aacute;"},
      {"AE AEacute", "A", "B", "AE AEacute"},  // occurs only inside longer words: an unchanged copy
      {"sub f' by f_i;", "f", "g", "sub g' by f_i;"},
      {"abc", "x", "y", nullptr},
      {"", "A", "B", nullptr},
      {"A", "", "B", nullptr},
  };
  for (const Case& k : cases) {
    auto result = ReplaceWord(k.text, k.from, k.to);
    if (k.expected == nullptr) {
      EXPECT_FALSE(result.has_value()) << k.text;
    } else {
      // A missing result then fails the comparison instead of throwing.
      EXPECT_EQ(result.value_or("<none>"), k.expected);
    }
  }
  OT_DATA data;
  data.ClassText() = "@c = [A B];";
  data.featureBlocks.push_back(std::make_unique<OT_FEATURE_INFO>(MakeTag("kern"), "pos A V -80;"));
  data.featureBlocks.push_back(std::make_unique<OT_FEATURE_INFO>(MakeTag("liga"), "sub f i by f_i;"));
  // The liga block has no A, a case where the free function can return nothing, and its text must
  // survive unchanged.
  data.ReplaceWord("A", "Agrave");
  EXPECT_EQ(data.ClassText(), "@c = [Agrave B];");
  EXPECT_EQ(data.featureBlocks[0]->text, "pos Agrave V -80;");
  EXPECT_EQ(data.featureBlocks[1]->text, "sub f i by f_i;");
}

TEST(LayoutText, LinesAndCodeGroups) {
  std::string joined;
  JoinLines(&joined, "a\r\n\r\nb\n\nc", ";");
  EXPECT_EQ(joined, "a;b;c;");

  struct Case {
    const char* text;
    char delimiter;
    int32_t n;
    std::vector<std::string> expected;
  };
  // Groups come from the delimiter or from cutting every n characters; a trailing delimiter adds
  // no empty group.
  const Case cases[] = {
      {"0066_0069", '_', 4, {"0066", "0069"}},
      {"00660069", '_', 4, {"0066", "0069"}},
      {"0041", '_', 4, {"0041"}},
      {"00660069", '_', 3, {"00660069"}},  // not a multiple: the whole text
      {"", '_', 4, {}},
      {"0041_", '_', 4, {"0041"}},
  };
  for (const Case& k : cases) {
    std::vector<std::string> out;
    EXPECT_EQ(SplitAndChunk(k.text, k.delimiter, &out, k.n), static_cast<int32_t>(k.expected.size())) << k.text;
    EXPECT_EQ(out, k.expected) << k.text;
  }
  std::vector<std::string> out;
  // Empty text counts as one piece here, whereas SplitAndChunk gives none.
  EXPECT_EQ(Chunk("", 0, &out), 1);
  EXPECT_EQ(HexCode(0x41), "0041");
  // Codes are padded to four digits, but longer ones keep all their digits.
  EXPECT_EQ(HexCode(0x1D400), "1D400");
}

TEST(LayoutText, ComponentSearch) {
  GLYPH glyph(1);
  EXPECT_EQ(FindComponent(&glyph, 3, 0, 0, 1.0, 1.0), -1);
  glyph.components = new GlyphComponents();
  // Both components use glyph 3, so only the offset set below can tell them apart.
  for (int32_t g : {3, 3}) {
    COMPONENT c;
    c.Init();
    c.glyph = g;
    glyph.components->Append(&c, 1);
  }
  glyph.components->data[0].offsets[0] = SHORTPOINT(10, 0);
  EXPECT_EQ(FindComponent(&glyph, 3, 10, 0, 1.0, 1.0), 0);
  EXPECT_EQ(FindComponent(&glyph, 3, 0, 0, 1.0, 1.0), 1);
  // Glyph and offset match the second component, so the scale alone rules it out.
  EXPECT_EQ(FindComponent(&glyph, 3, 0, 0, 0.5, 1.0), -1);
  EXPECT_EQ(FindComponent(&glyph, 4, 10, 0, 1.0, 1.0), -1);
}

}  // namespace
}  // namespace fontlib::layout
