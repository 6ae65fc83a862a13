// The BDF writer: the header and character blocks of one strike, rows from the top with every
// stored byte, the chosen line ends; and a TrueType font's embedded strikes written as BDF,
// compiled by bdftopcf and read by FreeType's BDF driver to the same pixels.
#include "fontlib/formats/bdf_writer.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/formats/font_transfer.h"
#include "fontlib/formats/tt_reader.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/library_helpers.h"
#include "tests/fontlib/formats/font_holder.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace fontlib::test {
namespace {

// A strike image `w` pixels wide and `h` high with its top-left pixel inked.
IMAGE* Image(int32_t w, int32_t h) {
  auto* image = new IMAGE();
  image->Allocate(w, h);
  image->Fill(0);
  // Image rows count up from the bottom, so h - 1 is the top row. The inked corner shows both the
  // row order and the bit order in the written text.
  image->SetPixel(0, h - 1, 1);
  return image;
}

// The offset (x, y) places the image's lower left corner against the glyph origin, in pixels. The
// advance is in pixels too, unlike the glyph's own advance, which is in font units.
void AddStrike(GLYPH* g, int16_t size, IMAGE* image, int16_t x, int16_t y, int16_t advance) {
  BITMAP_STRIKE strike;
  strike.Init();
  strike.size = size;
  strike.offset = SHORTPOINT(x, y);
  strike.advance = SHORTPOINT(advance, 0);
  strike.image = image;
  g->strikes.Append(&strike, 1);
}

GLYPH* AddGlyph(FONT& font, const char* name, uint32_t unicode, int16_t advance) {
  auto* g = new GLYPH(1);
  g->SetName(name, 0);
  // A unicode of 0 leaves the glyph without a code, and the BDF text expected for such a glyph
  // says ENCODING 0.
  if (unicode != 0) g->AddUnicode(unicode);
  g->advances[0] = SHORTPOINT(advance, 0);
  font.glyphs->Append(&g, 1);
  return g;
}

std::unique_ptr<FONT> SmallFont() {
  auto font = std::make_unique<FONT>(0);
  SetString(&font->info.fullName, "Tiny Regular");
  // SWIDTH is the advance in thousandths of the em: 1024 * 1000 / 2048 gives 500 for "A", and 512
  // gives 250 for "space".
  font->info.SetUnitsPerEm(2048);
  GLYPH* a = AddGlyph(*font, "A", 0x41, 1024);
  // The widths are chosen for the row padding: 9 pixels fill two bytes (8000), and 17 pixels take
  // four (80000000), since rows are padded to 16 bits.
  AddStrike(a, 12, Image(9, 2), 1, -1, 10);
  AddStrike(a, 12, Image(17, 1), 0, 0, 18);  // a second bitmap of the same size
  GLYPH* space = AddGlyph(*font, "space", 0, 512);
  AddStrike(space, 12, new IMAGE(), 0, 0, 4);
  // "space" alone has a size 16 strike, and no glyph has one of size 20, which gives the tests a
  // one-character font and an empty one.
  AddStrike(space, 16, new IMAGE(), 0, 0, 5);
  return font;
}

using fontlib::testing::FontHolder;

TEST(BDFWriter, StrikeTextBlocksAndLineEnds) {
  const auto font = SmallFont();
  // The bounding box takes the widest and the highest image, 17 and 2. The ascent is the highest
  // top edge, -1 + 2 = 1, and the descent 1 comes from the lowest offset, -1. Both size 12 strikes
  // of "A" are written, hence CHARS 3.
  EXPECT_EQ(BDFFontText(*font, 12, BDFLineEnds::kLF),
            "STARTFONT 2.1\nFONT Tiny Regular\nSIZE 12 72 72\nFONTBOUNDINGBOX 17 2 0 0\n"
            "STARTPROPERTIES 2\nFONT_ASCENT 1\nFONT_DESCENT 1\nENDPROPERTIES\nCHARS 3\n"
            "STARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 10 0\nBBX 9 2 1 -1\nBITMAP\n8000\n0000\nENDCHAR\n"
            "STARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 18 0\nBBX 17 1 0 0\nBITMAP\n80000000\nENDCHAR\n"
            "STARTCHAR space\nENCODING 0\nSWIDTH 250 0\nDWIDTH 4 0\nBBX 0 0 0 0\nBITMAP\nENDCHAR\n"
            "ENDFONT\n");
  // A size without strikes still gives a complete font with zero boxes and CHARS 0, not an empty
  // text.
  EXPECT_EQ(BDFFontText(*font, 20, BDFLineEnds::kCR),
            "STARTFONT 2.1\rFONT Tiny Regular\rSIZE 20 72 72\rFONTBOUNDINGBOX 0 0 0 0\r"
            "STARTPROPERTIES 2\rFONT_ASCENT 0\rFONT_DESCENT 0\rENDPROPERTIES\rCHARS 0\rENDFONT\r");
  const std::string crlf = BDFFontText(*font, 16, BDFLineEnds::kCRLF);
  // The tail is 18 characters: two words of seven letters, each with a two-character line end.
  EXPECT_EQ(crlf.substr(crlf.size() - 18), "ENDCHAR\r\nENDFONT\r\n");
}

TEST(BDFWriter, WriteResults) {
  const auto font = SmallFont();
  quill::testing::ScratchDir dir;
  FontHolder holder(font.get());
  FontHolder none(nullptr);
  EXPECT_EQ(WriteBDFFont(nullptr, dir.Path("a.bdf").c_str(), &holder, 12, BDFLineEnds::kLF), kBDFWritten);
  // Only the length is compared here; the test above checks the text itself.
  EXPECT_EQ(quill::testing::ReadFileBytes(dir.Path("a.bdf")).size(), BDFFontText(*font, 12, BDFLineEnds::kLF).size());
  EXPECT_EQ(WriteBDFFont(nullptr, dir.Path("b.bdf").c_str(), &none, 12, BDFLineEnds::kLF), kBDFNoFont);
  // The parent folders don't exist, so the file can't be created.
  EXPECT_EQ(WriteBDFFont(nullptr, dir.Path("no/such/folder.bdf").c_str(), &holder, 12, BDFLineEnds::kLF),
            kBDFCannotWrite);
}

// Every encoded glyph's pixels as FreeType's BDF driver loads them, by code: rows from the top.
std::vector<std::string> FreeTypeGlyphs(const std::string& path) {
  std::vector<std::string> glyphs;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return glyphs;
  FT_Face face = nullptr;
  if (FT_New_Face(library, path.c_str(), 0, &face) == 0) {
    FT_UInt index = 0;
    // FreeType sets the index to 0 when the character map has no further code, which ends the
    // loop.
    for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0; code = FT_Get_Next_Char(face, code, &index)) {
      if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) continue;
      // The bitmap belongs to the face's glyph slot and the next load replaces it, so its pixels
      // are turned into text within this pass.
      const FT_Bitmap& bm = face->glyph->bitmap;
      std::string text = std::to_string(code) + " " + std::to_string(bm.width) + "x" + std::to_string(bm.rows) + " " +
                         std::to_string(face->glyph->bitmap_left) + "," + std::to_string(face->glyph->bitmap_top) + "\n";
      for (unsigned r = 0; r < bm.rows; ++r) {
        // Pixels are packed eight to a byte with the leftmost in the highest bit: x = 9 tests mask
        // 0x40 of the row's second byte.
        for (unsigned x = 0; x < bm.width; ++x) text += (bm.buffer[r * unsigned(bm.pitch) + x / 8] & (0x80 >> (x % 8))) ? '1' : '0';
        text += "\n";
      }
      glyphs.push_back(text);
    }
    // The face must be closed before the library that owns it.
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return glyphs;
}

// The same text from our strikes, in code order.
std::vector<std::string> OurGlyphs(const FONT& font, int16_t size) {
  std::vector<std::string> glyphs;
  for (int32_t i = 0; i < font.GlyphCount(); ++i) {
    const GLYPH* g = font.GetGlyph(i);
    for (int32_t k = 0; g != nullptr && k < g->strikes.count; ++k) {
      const BITMAP_STRIKE& s = g->strikes.data[k];
      if (s.size != size) continue;
      const IMAGE& image = *s.image;
      // The top edge is the lower offset plus the height, which matches FreeType's bitmap_top:
      // offset -1 and height 2 give 1. A glyph without a code is listed under 0.
      std::string text = std::to_string(g->GetUnicodeCount() > 0 ? g->GetUnicode(0) : 0) + " " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                         " " + std::to_string(s.offset.x) + "," + std::to_string(s.offset.y + image.height) + "\n";
      for (int32_t y = image.height - 1; y >= 0; --y) {
        for (int32_t x = 0; x < image.width; ++x) text += image.GetPixel(x, y) ? '1' : '0';
        text += "\n";
      }
      glyphs.push_back(text);
    }
  }
  // std::stol reads the leading code and stops at the space, so 65 sorts before 100, which a plain
  // text comparison would reverse. Entries with equal codes get no fixed order.
  std::sort(glyphs.begin(), glyphs.end(), [](const std::string& a, const std::string& b) { return std::stol(a) < std::stol(b); });
  return glyphs;
}

TEST(BDFWriter, EmbeddedStrikesAreAcceptedByBdftopcfAndReadBackByFreeType) {
  std::string output;
  if (quill::testing::RunProgram({"/usr/bin/python3", "-c", "import fontTools"}, &output) != 0) {
    GTEST_SKIP() << "python3 without fontTools (Debian python3-fonttools)";
  }
  quill::testing::ScratchDir dir;
  const std::string ttf = dir.Path("bitmaps.ttf");
  ASSERT_EQ(quill::testing::RunProgram(
                {"/usr/bin/python3", QUILL_SOURCE_DIR "/tests/fontlib/formats/make_bitmap_font.py", ttf}, &output),
            0)
      << output;
  FONT* font = nullptr;
  ASSERT_EQ(TrueTypeReader(quill::testing::ReadFileBytes(ttf), 0).ReadFont(&font, nullptr, kTTBitmaps), 0);
  std::unique_ptr<FONT> owned(font);
  std::vector<int16_t> sizes;
  for (int32_t i = 0; i < font->GlyphCount(); ++i) {
    for (int32_t k = 0; k < font->GetGlyph(i)->strikes.count; ++k) {
      const int16_t s = font->GetGlyph(i)->strikes.data[k].size;
      // Each strike size is kept once, however many glyphs share it, so each gets a single BDF
      // file.
      if (std::find(sizes.begin(), sizes.end(), s) == sizes.end()) sizes.push_back(s);
    }
  }
  // Without this check a font read with no strikes would pass, since the loop below would not run.
  ASSERT_FALSE(sizes.empty());
  FontHolder holder(font);
  for (int16_t size : sizes) {
    const std::string bdf = dir.Path("strike" + std::to_string(size) + ".bdf");
    ASSERT_EQ(WriteBDFFont(nullptr, bdf.c_str(), &holder, size, BDFLineEnds::kLF), kBDFWritten);
    // By shell convention status 127 means the command was not found. In that case bdftopcf's
    // verdict is passed over and the FreeType comparison still runs.
    if (quill::testing::RunProgram({"/usr/bin/bdftopcf", "-o", dir.Path("out.pcf"), bdf}, &output) != 127) {
      EXPECT_EQ(quill::testing::RunProgram({"/usr/bin/bdftopcf", "-o", dir.Path("out.pcf"), bdf}, &output), 0) << output;
    }
    // FreeType reads the BDF file itself, not the compiled out.pcf, so this checks the writer's
    // text apart from bdftopcf.
    EXPECT_EQ(FreeTypeGlyphs(bdf), OurGlyphs(*font, size)) << size;
  }
}

}  // namespace
}  // namespace fontlib::test
