// The OpenType reader over every CFF-flavoured font of the TeX Gyre and URW base 35 packages:
// glyph count, glyph names, advances and outlines equal FreeType's (unscaled, unhinted); the
// glyphs take their codes from their names.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/font/name_table.h"
#include "fontlib/formats/otf_reader.h"
#include "fontlib/glyph/glyph.h"
#include "tests/fontlib/formats/freetype_outline.h"
#include "tests/support/test_files.h"

namespace fontlib::test {
namespace {

std::vector<std::string> CffFonts() {
  std::vector<std::string> fonts;
  for (const char* folder : {"/usr/share/texmf/fonts/opentype/public/tex-gyre", "/usr/share/fonts/opentype/urw-base35"}) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().extension() == ".otf") fonts.push_back(entry.path().string());
    }
  }
  std::sort(fonts.begin(), fonts.end());
  return fonts;
}

TEST(OpenTypeFonts, GlyphsEqualFreeTypes) {
  // The library's name table gives the default encoding its names.
  struct LibraryScope {
    LibraryScope() { InitLibrary(QUILL_STANDARD_NAM); }
    ~LibraryScope() { ShutdownLibrary(); }
  } library_scope;
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  const std::vector<std::string> fonts = CffFonts();
  ASSERT_GE(fonts.size(), 33u + 35u);
  for (const std::string& path : fonts) {
    const std::vector<uint8_t> bytes = quill::testing::ReadFileBytes(path);
    FONT font(1);
    OTF_READER reader;
    ASSERT_EQ(reader.ReadFont(bytes, &font, nullptr, 0), 0) << path;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0) << path;
    ASSERT_EQ(font.glyphs->count, face->num_glyphs) << path;
    int differing = 0;
    for (int32_t i = 0; i < font.glyphs->count; ++i) {
      const GLYPH* g = font.glyphs->data[i];
      ASSERT_NE(g, nullptr) << path << " glyph " << i;
      char name[128] = {};
      FT_Get_Glyph_Name(face, static_cast<FT_UInt>(i), name, sizeof name);
      EXPECT_STREQ(g->GetName(), name) << path << " glyph " << i;
      std::string theirs = Normalized(FreeTypeOutlineAt(face, static_cast<FT_UInt>(i)));
      // FreeType takes advances from 'hmtx'; the two symbol fonts give their .notdef a
      // different width there than in its charstring.
      const bool hmtxDiffers = std::string(name) == ".notdef" && (path.find("D050000L") != std::string::npos ||
                                                                 path.find("StandardSymbolsPS") != std::string::npos);
      if (!hmtxDiffers) {
        EXPECT_EQ(g->advances[0].x, face->glyph->advance.x) << path << " " << name;
      }
      std::string ours = Normalized(ComposedOutline(font, *g));
      if (ours != theirs && ++differing <= 3) {
        ADD_FAILURE() << path << " " << name << "\nours:\n" << ours << "FreeType:\n" << theirs;
      }
    }
    EXPECT_EQ(differing, 0) << path;
    // Codes by name: "A" at its code in the default encoding, every glyph at some code.
    int32_t a = -1;
    if (font.FindGlyph("A", &a, 0)) {
      EXPECT_EQ(font.GlyphAtSlot(65), a) << path;
    }
    for (int32_t i = 0; i < font.glyphs->count; ++i) EXPECT_GE(font.SlotOfGlyph(i), 0) << path << " glyph " << i;
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
}

// Glyphs the reader has reported decoded through its progress callback.
int32_t g_reportedGlyphs = 0;
int CountDecodedGlyphs(int message, intptr_t) {
  if (message == 1) ++g_reportedGlyphs;
  return 0;
}

// A font of more charstrings than the reader may take is refused before any is decoded: the
// font is left without glyphs and the progress callback, told of every twentieth glyph from
// the first, hears of none. One of exactly as many is read whole.
TEST(OpenTypeFonts, MoreCharstringsThanAllowedAreRefusedBeforeAnyIsDecoded) {
  const std::string path = "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreheros-regular.otf";
  const std::vector<uint8_t> bytes = quill::testing::ReadFileBytes(path);
  ASSERT_FALSE(bytes.empty()) << path;
  FONT whole(1);
  ASSERT_EQ(OTF_READER().ReadFont(bytes, &whole, nullptr, 0), 0);
  const int32_t count = whole.GlyphCount();
  ASSERT_GT(count, 1);
  struct Case {
    int32_t most;
    int32_t result;
    int32_t glyphs;
  };
  for (const Case& c : {Case{count - 1, kOtfGlyphsRefused, 0}, Case{count, 0, count}}) {
    FONT font(1);
    OTF_READER reader;
    reader.mostGlyphs = c.most;
    g_reportedGlyphs = 0;
    EXPECT_EQ(reader.ReadFont(bytes, &font, CountDecodedGlyphs, 0), c.result) << c.most;
    EXPECT_EQ(font.GlyphCount(), c.glyphs) << c.most;
    EXPECT_EQ(g_reportedGlyphs, (c.glyphs + 19) / 20) << c.most;
  }
}

}  // namespace
}  // namespace fontlib::test
