// The embedded bitmap tables written from strikes: runs of glyphs as index subtables of the
// sizes each index format takes, images read back equal by our reader, by FreeType from a
// generated font, and decompiled by fontTools; a strike that cannot be indexed fails the write.
#include "truetype/bitmap_tables.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <string>
#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/library_options.h"
#include "tests/truetype/test_support.h"
#include "truetype/tt_writer.h"
#include "truetype/tt_writer_bitmaps.h"

namespace truetype {
namespace {

uint32_t Be(const std::vector<uint8_t>& b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | b.at(at + i);
  return v;
}

// A glyph of `w` by `h` pixels with a diagonal of ink, its top row `top` above the baseline.
SbitGlyph Diagonal(uint16_t glyph, int w, int h, int top) {
  SbitGlyph g;
  g.glyph = glyph;
  g.width = w, g.height = h;
  g.bearingX = 1, g.bearingY = top, g.advance = w + 2;
  g.rowBytes = (w + 7) / 8;
  g.rows.assign(size_t(g.rowBytes) * h, 0);
  for (int r = 0; r < h; ++r) g.rows[size_t(r) * g.rowBytes + (r % w) / 8] |= uint8_t(0x80 >> (r % w % 8));
  return g;
}

TEST(EmbeddedBitmapTables, SubtableSizesAndRowBytes) {
  struct Case {
    uint16_t format;
    uint32_t count, size;
  };
  const Case cases[] = {{1, 3, 24}, {2, 9, 20}, {3, 4, 20}, {3, 3, 16}, {4, 2, 24}, {5, 3, 32}, {5, 2, 28}, {9, 5, 8}};
  for (const Case& c : cases) EXPECT_EQ(IndexSubtableSize(c.format, c.count), c.size) << c.format << " " << c.count;
  EXPECT_EQ(PaddedRowBytes(10, 1), 2u);
  EXPECT_EQ(PaddedRowBytes(10, 4), 6u);
  EXPECT_EQ(ByteAlignedRowBytes(10, 1), 2u);
  EXPECT_EQ(ByteAlignedRowBytes(9, 8), 9u);
}

TEST(EmbeddedBitmapTables, RunsOfGlyphsBecomeSubtablesAndReadBackEqual) {
  SbitStrike strike;
  strike.ppem = 12, strike.bitDepth = 1, strike.ascender = 9, strike.descender = -3;
  for (uint16_t glyph : {9, 3, 4, 5}) strike.glyphs.push_back(Diagonal(glyph, 5 + glyph, 7, 6));
  SbitStrike empty;
  empty.ppem = 20, empty.bitDepth = 1;
  EmbeddedBitmapTables tables;
  std::string reason;
  ASSERT_TRUE(BuildEmbeddedBitmapTables({strike, empty}, 12, &tables, &reason)) << reason;
  const std::vector<uint8_t>& b = tables.eblc;
  EXPECT_EQ(Be(b, 4, 4), 1u) << "the strike without glyphs is left out";
  EXPECT_EQ(Be(b, 8 + 8, 4), 2u) << "two index subtables";
  EXPECT_EQ(Be(b, 8 + 16, 1), 9u);
  EXPECT_EQ(Be(b, 8 + 40, 2), 3u) << "startGlyphIndex";
  EXPECT_EQ(Be(b, 8 + 42, 2), 9u) << "endGlyphIndex";
  EXPECT_EQ(Be(b, 8 + 44, 1), 12u);
  EXPECT_EQ(Be(b, 8 + 47, 1), 1u) << "horizontal";
  const size_t array = Be(b, 8, 4);
  EXPECT_EQ(Be(b, 8 + 4, 4), (IndexSubtableSize(3, 3) + 8) + (IndexSubtableSize(3, 1) + 8));
  EXPECT_EQ(Be(b, array, 2), 3u);
  EXPECT_EQ(Be(b, array + 2, 2), 5u);
  EXPECT_EQ(Be(b, array + 8, 2), 9u);
  const size_t first = array + Be(b, array + 4, 4);
  EXPECT_EQ(Be(b, first, 2), 3u) << "index format";
  EXPECT_EQ(Be(b, first + 2, 2), 1u) << "image format";
  EXPECT_EQ(b.size(), array + 16 + IndexSubtableSize(3, 3) + IndexSubtableSize(3, 1));

  const std::vector<SbitStrike> read = ReadBitmapStrikes(tables.eblc, tables.ebdt);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].ppem, 12);
  EXPECT_EQ(read[0].ascender, 9);
  EXPECT_EQ(read[0].descender, -3);
  ASSERT_EQ(read[0].glyphs.size(), 4u);
  for (const SbitGlyph& g : read[0].glyphs) {
    const SbitGlyph want = Diagonal(g.glyph, 5 + g.glyph, 7, 6);
    EXPECT_EQ(g.rows, want.rows) << g.glyph;
    EXPECT_EQ(g.width, want.width);
    EXPECT_EQ(g.bearingY, want.bearingY);
    EXPECT_EQ(g.advance, want.advance);
  }
}

TEST(EmbeddedBitmapTables, StrikesThatCannotBeIndexedFail) {
  SbitStrike twice;
  twice.ppem = 10, twice.bitDepth = 1;
  twice.glyphs = {Diagonal(2, 4, 4, 4), Diagonal(2, 4, 4, 4)};
  SbitStrike outside = twice;
  outside.glyphs = {Diagonal(7, 4, 4, 4)};
  EmbeddedBitmapTables tables;
  std::string reason;
  EXPECT_FALSE(BuildEmbeddedBitmapTables({twice}, 10, &tables, &reason));
  EXPECT_EQ(reason, "two bitmaps of one glyph in one strike");
  EXPECT_FALSE(BuildEmbeddedBitmapTables({outside}, 7, &tables, &reason));
  EXPECT_EQ(reason, "a bitmap of a glyph outside the font");
  EXPECT_TRUE(BuildEmbeddedBitmapTables({}, 7, &tables, &reason));
  EXPECT_TRUE(tables.ebdt.empty() && tables.eblc.empty());
}

// A library glyph with a square outline and a strike image: ink where (x + y) is even.
fontlib::GLYPH* GlyphWithStrike(fontlib::FONT& font, const char* name, uint32_t code, int16_t size) {
  auto* g = new fontlib::GLYPH(1);
  g->SetName(name, 0);
  if (code != 0) g->AddUnicode(code);
  g->advances[0].x = 600;
  font.glyphs->Append(&g, 1);
  font.DropNameIndex();
  if (size == 0) return g;
  fontlib::GLYPH_BITMAP strike;
  strike.Init();
  strike.size = size;
  strike.offset = fontlib::SHORTPOINT(1, -2);
  strike.advance = fontlib::SHORTPOINT(size / 2 + 1, 0);
  strike.image = new fontlib::IMAGE();
  strike.image->Allocate(size / 2, size - 2);
  strike.image->Fill(0);
  for (int y = 0; y < size - 2; ++y) {
    for (int x = 0; x < size / 2; ++x) strike.image->SetPixel(x, y, (x + y) % 2 == 0);
  }
  g->strikes.Append(&strike, 1);
  return g;
}

TEST(EmbeddedBitmapTables, GeneratedFontCarriesTheStrikesFreeTypeAndFontToolsRead) {
  fontlib::CreateLibraryOptions();
  fontlib::FONT font(0);
  font.info.SetUnitsPerEm(1000);
  GlyphWithStrike(font, ".notdef", 0, 0);
  fontlib::GLYPH* a = GlyphWithStrike(font, "A", 0x41, 12);
  GlyphWithStrike(font, "B", 0x42, 16);
  {
    // A's second strike.
    fontlib::GLYPH* probe = GlyphWithStrike(font, "probe", 0, 16);
    a->strikes.Append(probe->strikes.At(0), 1);
    probe->strikes.At(0)->Init();
    probe->strikes.count = 0;
  }
  TTF_FILE_RAM stream(4096);
  std::string messages;
  std::string* old = SetWriterMessageStream(&messages);
  TTF_WRITER writer(&stream);
  const int32_t status = writer.Generate(&font, nullptr, kTTWUnicodeGlyphs | kTTWBitmaps);
  SetWriterMessageStream(old);
  ASSERT_EQ(status, kWriterOK) << messages;
  const std::vector<uint8_t> bytes(stream.GetBuffer(), stream.GetBuffer() + stream.GetLength());
  EXPECT_FALSE(testing::TableBytesOf(bytes, "EBDT").empty());
  EXPECT_FALSE(testing::TableBytesOf(bytes, "EBLC").empty());

  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face), 0);
  EXPECT_EQ(face->num_fixed_sizes, 2);
  for (int size : {12, 16}) {
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, FT_UInt(size)), 0);
    ASSERT_EQ(FT_Load_Glyph(face, 1, FT_LOAD_DEFAULT), 0);  // "A", after ".notdef"
    const FT_GlyphSlot slot = face->glyph;
    EXPECT_EQ(slot->format, FT_GLYPH_FORMAT_BITMAP);
    EXPECT_EQ(int(slot->bitmap.width), size / 2);
    EXPECT_EQ(int(slot->bitmap.rows), size - 2);
    EXPECT_EQ(slot->bitmap_left, 1);
    EXPECT_EQ(slot->bitmap_top, size - 4);
    EXPECT_EQ(slot->advance.x >> 6, size / 2 + 1);
    for (unsigned r = 0; r < slot->bitmap.rows; ++r) {
      for (unsigned x = 0; x < slot->bitmap.width; ++x) {
        const bool ink = slot->bitmap.buffer[r * unsigned(slot->bitmap.pitch) + x / 8] & (0x80 >> (x % 8));
        const int y = int(slot->bitmap.rows) - 1 - int(r);
        EXPECT_EQ(ink, (int(x) + y) % 2 == 0) << size << " " << x << "," << y;
      }
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);

  std::string out;
  if (testing::RunProgram({"/usr/bin/python3", "-c", "import fontTools"}, &out) != 0) return;
  testing::ScratchDir dir;
  const std::string path = dir.Path("bitmaps.ttf");
  testing::WriteFileBytes(path, bytes);
  EXPECT_EQ(testing::RunProgram({"/usr/bin/python3", "-c",
                                 "import sys; from fontTools.ttLib import TTFont; f = TTFont(sys.argv[1]); "
                                 "s = f['EBLC'].strikes; d = f['EBDT'].strikeData; "
                                 "assert len(s) == 2 and len(d) == 2, (len(s), len(d)); "
                                 "[g.decompile() for strike in d for g in strike.values()]",
                                 path},
                                &out),
            0)
      << out;
}

}  // namespace
}  // namespace truetype
