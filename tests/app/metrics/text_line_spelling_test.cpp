// The text line's spelling: glyphs read from the typed text, changed glyphs respelled in
// place keeping the user's writing of the others, and texts that always read back as the
// glyphs they were made for.
#include "app/metrics/text_line_spelling.h"

#include <gtest/gtest.h>

#include "fake_text_font.h"

namespace app::metrics {
namespace {

using testing::FakeNameOf;
TextLineFont Font() { return testing::FakeTextFont(); }

TEST(TextLineSpelling, TypedTextNamesTheGlyphs) {
  const TextLineFont font = Font();
  struct Case {
    const char* text;
    std::vector<int32_t> glyphs;
  };
  const Case cases[] = {
      {"AVA", {'A', 'V', 'A'}},
      {"/A/V /alpha b", {'A', 'V', ' ', 200, 'b'}},  // a space before a slash is a glyph
      {"A\\u0056", {'A', 'V'}},
      {"A Z", {'A', ' '}},  // no Z in the font: skipped
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(TextGlyphNumbers(c.text, font), c.glyphs) << c.text;
}

TEST(TextLineSpelling, ChangedGlyphsAreRespelledAndTheRestKeepsItsWriting) {
  const TextLineFont font = Font();
  struct Case {
    const char* name;
    const char* text;
    std::vector<int32_t> old_glyphs, new_glyphs;
    const char* respelled;
    bool rebuilt;
  };
  const Case cases[] = {
      {"a pair replaced", "/A V  A", {'A', 'V', ' ', ' ', 'A'}, {'A', 'B', ' ', ' ', 'a'},
       "/A B  a", false},
      {"a name for a character", "ab", {'a', 'b'}, {200, 'b'}, "/alpha b", false},
      {"a name after a name keeps its separator", "/alpha b", {200, 'b'}, {201, 'b'}, "/ornament b", false},
      {"a character for a name", "/alpha/b", {200, 'b'}, {'c', 'b'}, "c/b", false},
      {"nothing changed", "A\\u0056", {'A', 'V'}, {'A', 'V'}, "A\\u0056", false},
      {"another count: made anew", "AB", {'A', 'B'}, {'A', 200, 'b'}, "A/alpha/b", true},
      {"an empty text: made anew", "", {}, {'A'}, "A", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Spelling s = RespellText(c.text, c.old_glyphs, c.new_glyphs, font);
    EXPECT_EQ(s.text, c.respelled);
    EXPECT_EQ(s.rebuilt, c.rebuilt);
    EXPECT_EQ(TextGlyphNumbers(s.text, font), c.new_glyphs);
  }
}

TEST(TextLineSpelling, ATextMadeFromGlyphsReadsBackAsThem) {
  const TextLineFont font = Font();
  const std::vector<std::vector<int32_t>> lines = {
      {200, 'b', 'c'}, {'A', 200, ' ', 'a'}, {200, 201}, {' ', 'A', 200, 'b', '/'}, {'\\', ' ', 'V'}, {'/', 200, 'b', ' '}, {}};
  for (const auto& glyphs : lines) {
    const std::string text = TextFromGlyphs(glyphs, font);
    std::vector<int32_t> known;
    for (const int32_t g : glyphs) {
      if (!font.label(g).empty()) known.push_back(g);
    }
    EXPECT_EQ(TextGlyphNumbers(text, font), known) << text;
  }
  EXPECT_EQ(TextFromGlyphs(std::vector<int32_t>{200, 'b', 'c'}, font), "/alpha/b/c");
}

}  // namespace
}  // namespace app::metrics
