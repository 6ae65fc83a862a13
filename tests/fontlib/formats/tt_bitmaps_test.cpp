// The TrueType reader's embedded bitmaps: a font with two depth-1 strikes (bit-aligned and
// byte-aligned images) built with fontTools gives every glyph the bitmaps, metrics and
// pixels fontTools reads, while the font is read and, by character code, into a font read
// without them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/formats/tt_reader.h"
#include "fontlib/glyph/glyph.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace fontlib::test {
namespace {

// Our strikes in the fixture's text form: "ppem name width height bearingX bearingY advance",
// then the rows from the top as 0 and 1, ordered by pixel size and name.
std::string Strikes(const FONT& font) {
  std::vector<std::string> entries;
  for (int32_t i = 0; i < font.glyphs->count; ++i) {
    const GLYPH* g = font.glyphs->data[i];
    for (int32_t k = 0; g != nullptr && k < g->strikes.count; ++k) {
      const BITMAP_STRIKE& s = g->strikes.data[k];
      const IMAGE& image = *s.image;
      std::string text = std::to_string(s.size) + " " + g->GetName() + " " + std::to_string(image.width) + " " +
                         std::to_string(image.height) + " " + std::to_string(s.offset.x) + " " +
                         std::to_string(s.offset.y + image.height) + " " + std::to_string(s.advance.x) + "\n";
      for (int32_t y = image.height - 1; y >= 0; --y) {
        for (int32_t x = 0; x < image.width; ++x) text += (image.data[y * image.rowBytes + x / 8] & (0x80 >> (x % 8))) ? '1' : '0';
        text += "\n";
      }
      entries.push_back(text);
    }
  }
  std::sort(entries.begin(), entries.end(), [](const std::string& a, const std::string& b) {
    return std::stoi(a) != std::stoi(b) ? std::stoi(a) < std::stoi(b) : a < b;
  });
  std::string out;
  for (const std::string& e : entries) out += e;
  return out;
}

TEST(TrueTypeBitmaps, StrikesEqualFontToolsReadingByGlyphAndByCode) {
  std::string dump;
  if (quill::testing::RunProgram({"/usr/bin/python3", "-c", "import fontTools"}, &dump) != 0) {
    GTEST_SKIP() << "python3 without fontTools (Debian python3-fonttools)";
  }
  quill::testing::ScratchDir dir;
  const std::string path = dir.Path("bitmaps.ttf");
  ASSERT_EQ(quill::testing::RunProgram({"/usr/bin/python3", QUILL_SOURCE_DIR "/tests/fontlib/formats/make_bitmap_font.py", path}, &dump),
            0)
      << dump;
  const std::vector<uint8_t> bytes = quill::testing::ReadFileBytes(path);

  FONT* font = nullptr;
  ASSERT_EQ(TrueTypeReader(bytes, 0).ReadFont(&font, nullptr, kTTBitmaps), 0);
  EXPECT_EQ(Strikes(*font), dump);
  delete font;

  font = nullptr;
  ASSERT_EQ(TrueTypeReader(bytes, 0).ReadFont(&font, nullptr, 0), 0);
  EXPECT_EQ(Strikes(*font), "");
  EXPECT_EQ(TrueTypeReader(bytes, 0).ImportBitmapsByCode(font, true), 1);
  EXPECT_EQ(Strikes(*font), dump);
  // Replacing again leaves each glyph every strike once; adding doubles them.
  EXPECT_EQ(TrueTypeReader(bytes, 0).ImportBitmapsByCode(font, true), 1);
  EXPECT_EQ(Strikes(*font), dump);
  EXPECT_EQ(TrueTypeReader(bytes, 0).ImportBitmapsByCode(font, false), 1);
  EXPECT_EQ(font->glyphs->data[1]->strikes.count, 4);
  delete font;
}

}  // namespace
}  // namespace fontlib::test
