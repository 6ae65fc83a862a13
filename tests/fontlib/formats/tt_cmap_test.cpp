// The TrueType reader's choice of a character map subtable when the font has no Unicode one:
// a Shift-JIS subtable converted through the registered code page (and, without that code
// page, the Macintosh Roman subtable instead), a Macintosh Roman subtable through its code
// page, and a symbol subtable whose codes stay as they are; the names and encoding slots the
// glyphs get from 'post' and the character map.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fontlib/font/code_pages.h"
#include "fontlib/font/encoding.h"
#include "fontlib/font/font.h"
#include "fontlib/font/name_table.h"
#include "fontlib/formats/tt_reader.h"
#include "fontlib/glyph/glyph.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace fontlib::test {
namespace {

// A registry entry of the Windows Japanese code page with two of its characters: "A" on the
// base page and HIRAGANA LETTER SMALL A (0x3041) at lead byte 0x82, trail byte 0xA0.
void RegisterJapanese() {
  auto* page = new CODEPAGE();
  std::strcpy(page->name, "MS Windows 932 Japanese");
  page->map.unicode[0x41] = 0x41;
  auto* lead = new CODEPAGE_MAP();
  std::memset(lead->unicode, 0xFF, sizeof lead->unicode);
  lead->id = 0x82;
  lead->unicode[0xA0] = 0x3041;
  page->leadMaps.Append(&lead, 1);
  AddEncoding(page);
}

std::string Values(const FONT& font) {
  std::string out;
  for (int32_t i = 1; i < font.glyphs->count; ++i) {
    const GLYPH* g = font.glyphs->data[i];
    out += std::string(g->GetName()) + ":";
    for (int32_t k = 0; k < g->GetUnicodeCount(); ++k) out += " " + std::to_string(g->GetUnicode(k));
    out += ";";
  }
  return out;
}

// The fonts of make_cmap_fonts.py, built for each test in a scratch folder.
class TrueTypeCharacterMaps : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string out;
    if (quill::testing::RunProgram({"/usr/bin/python3", "-c", "import fontTools"}, &out) != 0) {
      GTEST_SKIP() << "python3 without fontTools (Debian python3-fonttools)";
    }
    ASSERT_EQ(quill::testing::RunProgram({"/usr/bin/python3", QUILL_SOURCE_DIR "/tests/fontlib/formats/make_cmap_fonts.py", dir.path()}, &out),
              0)
        << out;
  }

  quill::testing::ScratchDir dir;
};

TEST_F(TrueTypeCharacterMaps, CodePageSymbolAndMacintoshSubtablesGiveUnicodeValues) {
  struct Case {
    const char* file;
    bool japaneseRegistered;
    const char* values;
    int32_t encodingKind;
    int32_t slot;  // an encoding slot and the name it receives
    const char* slotName;
  } cases[] = {
      {"sjis.ttf", true, "A: 65;kana: 12353;endash:;", 1, 0x41, "A"},
      {"sjis.ttf", false, "A: 65;kana:;endash:;", 1, 0x41, "A"},  // the Macintosh Roman subtable instead
      {"mac.ttf", false, "A: 65;kana:;endash: 8211;", 1, 0xD0, "endash"},
      {"symbol.ttf", false, "A: 61505;kana:;endash: 61648;", 2, 0xD0, "endash"},
      // Reserved characters become "_"; a leading digit gets one in front.
      {"names.ttf", false, "a_b: 65;_1st:;", 1, 0x41, "a_b"},
  };
  for (const Case& c : cases) {
    ClearEncodings();
    if (c.japaneseRegistered) RegisterJapanese();
    const std::vector<uint8_t> bytes = quill::testing::ReadFileBytes(dir.Path(c.file));
    FONT* font = nullptr;
    TrueTypeReader reader(bytes, 0);
    ASSERT_EQ(reader.ReadFont(&font, nullptr, 0), 0) << c.file;
    EXPECT_EQ(Values(*font), c.values) << c.file << (c.japaneseRegistered ? " with" : " without") << " the code page";
    EXPECT_EQ(font->encodingKind, c.encodingKind) << c.file;
    ASSERT_NE(font->encoding, nullptr);
    EXPECT_STREQ(font->encoding->NameAt(c.slot), c.slotName) << c.file;
    delete font;
  }
  ClearEncodings();

  // Without names in 'post' the glyphs are named from their Unicode values (the Windows
  // Latin 1 slot of U+00E9 included, the supplementary plane through the UCS-4 subtable),
  // and the unmapped ones by the font's pattern.
  const std::vector<uint8_t> bytes = quill::testing::ReadFileBytes(dir.Path("unnamed.ttf"));
  FONT* font = nullptr;
  ASSERT_EQ(TrueTypeReader(bytes, 0).ReadFont(&font, nullptr, 0), 0);
  char third[32], fourth[32];
  font->FormatNewGlyphName(third, sizeof third, 3);
  font->FormatNewGlyphName(fourth, sizeof fourth, 4);
  EXPECT_STREQ(font->glyphs->data[0]->GetName(), ".notdef");
  EXPECT_EQ(Values(*font), "uni00E9: 233;u1D400: 119808;" + std::string(third) + ":;" + fourth + ":;");
  EXPECT_STREQ(font->encoding->NameAt(0xE9), "uni00E9");
  delete font;
}

// With the option that registers names, every glyph the chosen subtable maps puts its name
// into the library name table with its Unicode value: a new name is added, a known one moves
// to the font's value. Without the option the table stays as it was.
TEST_F(TrueTypeCharacterMaps, RegisteringNamesPutsMappedGlyphsInTheLibraryTable) {
  const std::string table = dir.Path("names.nam");
  {
    std::ofstream file(table, std::ios::binary);
    file << "%%ZENTRAK NAMETABLE\n0x41 A\n0x2013 endash\n";
  }
  struct Case {
    const char* file;
    uint32_t options;
    const char* name;
    int32_t code;  // of the name in the library table afterwards
  } cases[] = {
      {"mac.ttf", kTTRegisterNames, "endash", 0x2013},  // a Macintosh Roman code goes in as its value
      {"symbol.ttf", kTTRegisterNames, "A", 0xF041},    // a symbol font's codes are its values
      {"symbol.ttf", kTTRegisterNames, "endash", 0xF0D0},
      {"symbol.ttf", 0, "A", 0x41},
      {"names.ttf", kTTRegisterNames, "a_b", 0x41},  // the name as the glyph holds it
      {"names.ttf", kTTRegisterNames, "_1st", -1},   // unmapped: not registered
      {"names.ttf", 0, "a_b", -1},
  };
  for (const Case& c : cases) {
    ShutdownLibrary();
    InitLibrary(table.c_str());
    const std::vector<uint8_t> bytes = quill::testing::ReadFileBytes(dir.Path(c.file));
    FONT* font = nullptr;
    ASSERT_EQ(TrueTypeReader(bytes, 0).ReadFont(&font, nullptr, c.options), 0) << c.file;
    EXPECT_EQ(LibraryNameTable()->UnicodeOfName(c.name), c.code) << c.file << " " << c.name << " options " << c.options;
    delete font;
  }
  ShutdownLibrary();
}

}  // namespace
}  // namespace fontlib::test
