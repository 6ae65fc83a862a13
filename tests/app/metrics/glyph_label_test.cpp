// The labels of glyphs in the metrics window: printable characters as themselves (the slash
// and the backslash doubled), everything else, and the fraction slash, by name.
#include "app/metrics/glyph_label.h"

#include <gtest/gtest.h>

#include "app/metrics/text_line_spelling.h"
#include "glyph_command_fixture.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/document/unicode_names.h"
#include "model/tag_numbers.h"

namespace app::metrics {
namespace {

using app::documents::testing::GlyphCommandTest;

class GlyphLabelTest : public GlyphCommandTest {};

TEST_F(GlyphLabelTest, PrintableCharactersStandForTheirGlyphsAndTheRestGoByName) {
  const bool database = LoadUnicodeData(kSystemUnicodeData) == 0;
  for (const int32_t code : {'/', '\\', 'a'}) FontGetChar(glyph.font, code, nullptr, true);
  EXPECT_EQ(MetricsGlyphLabel('A', glyph.font), "A");
  EXPECT_EQ(MetricsGlyphLabel('/', glyph.font), "//");
  EXPECT_EQ(MetricsGlyphLabel('\\', glyph.font), "\\\\");
  EXPECT_EQ(MetricsGlyphLabel('a', glyph.font), "a");
  // A glyph whose Unicode value is the fraction slash: by name, since "/" reads as the slash.
  const ObjRef fraction = FontGetChar(glyph.font, 'b', nullptr, true);
  PutLong(fraction, kTagUnicode, 0, 0x2044);
  EXPECT_EQ(MetricsGlyphLabel('b', glyph.font), GlyphNameLabel('b', glyph.font));
  EXPECT_NE(GlyphNameLabel('b', glyph.font), "");

  struct Case {
    int64_t unicode;
    bool printable;
  };
  for (const Case& c : {Case{' ', true}, Case{'\t', false}, Case{0x7F, false}, Case{0xA0, false}, Case{0xE9, true},
                        Case{0x110000, false}, Case{-1, false}}) {
    EXPECT_EQ(IsPrintableForLabel(c.unicode), c.printable) << c.unicode;
  }
  if (database) {
    EXPECT_FALSE(IsPrintableForLabel(0x0301)) << "a combining mark";
    EXPECT_FALSE(IsPrintableForLabel(0xE000)) << "private use";
    EXPECT_TRUE(IsPrintableForLabel(0x4E2D)) << "inside a range given by its first and last lines";
  }

  // Every label of the font's first 256 codes reads back as its own glyph in the text line.
  const TextLineFont line = FontTextLine(glyph.font);
  for (int32_t code = 0; code < 256; ++code) {
    const std::optional<std::string> label = MetricsGlyphLabel(code, glyph.font);
    if (!label) continue;
    EXPECT_EQ(TextGlyphNumbers(*label, line), std::vector<int32_t>{code}) << code << " " << *label;
  }
  UnicodeDatabaseRelease();
}

}  // namespace
}  // namespace app::metrics
