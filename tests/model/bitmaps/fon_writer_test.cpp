// The raster font file writer: the DOS and NE headers, the resource table and the FONT
// resources at their fixed offsets, every slot from the first code to the sentinel, glyph
// columns counted from the origin's column, FreeType's Windows font driver reading back the
// same pixels, FontForge opening both strikes with the same images; the file is replaced only
// when whole.
#include "model/bitmaps/fon_writer.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/core/failure.h"
#include "runtime/io/text_stream.h"
#include "tests/model/bitmaps/strike_fixture.h"
#include "bytes/raster_font_layout.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace bitmaps {
namespace {

using namespace bitmaps::testing;
using quill::testing::RunProgram;
using quill::testing::ScratchDir;
using quill::testing::WriteFileBytes;
namespace fon = bytes::fon;

// Reads n bytes from the highest down, so the first byte in the file ends up lowest: 4D 5A with n
// = 2 gives 0x5A4D. The checked `at` throws past the end, so a file that is too short fails the
// test instead of being read out of bounds.
uint32_t Le(const std::vector<uint8_t>& b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | b.at(at + i);
  return v;
}

// Strikes are made by Update, not by SetUp, so a test that writes a file first calls Update with
// its pixel sizes; a size without a strike makes the writer fail.
class FonWriterTest : public StrikeTest {
 protected:
  void SetUp() override {
    StrikeTest::SetUp();
    Glyph('A', 540, 100, 0, 400, 300);
    Glyph('g', 500, 100, -400, 400, 300);
  }
  // The FONT resources of the file, read back through the shared layout.
  struct ReadBack {
    fon::FontHeader header;
    std::vector<fon::FontGlyph> glyphs;
  };
  // Checks with EXPECT, because gtest's ASSERT needs a function that returns void. A resource that
  // fails to decode is still returned, so callers check the count before they index.
  std::vector<ReadBack> Read(const std::vector<uint8_t>& file) {
    std::vector<fon::FontResource> fonts;
    std::string reason;
    EXPECT_TRUE(fon::ListFontResources(file, &fonts, &reason)) << reason;
    std::vector<ReadBack> out;
    for (const auto& f : fonts) {
      ReadBack r;
      // The reader gets only this resource's bytes, so offsets inside it count from its own
      // header, not from the start of the file.
      EXPECT_TRUE(fon::ReadFontGlyphs(std::span(file).subspan(f.offset, f.length), &r.header, &r.glyphs, &reason))
          << reason;
      out.push_back(std::move(r));
    }
    return out;
  }
  // Counts the strikes whose pixels the FontForge test compared, so that finding no exported file
  // cannot pass as success.
  int checked_sizes_ = 0;
  // A strike character of hand-set pixels.
  void SetPixels(int size, int32_t code, const Pixels& pixels, GlyphRect box, int width) {
    bool created = false;
    // True asks for a missing character to be made, which 'B' and 'C' need as the font has no
    // glyph for them.
    const ObjRef ch = FontGetChar(Strike(size), code, &created, true);
    PutObject(ch, kTagBits, kTagHandOver, WithPixels(pixels, box));
    PutReal(ch, kTagWidth, 0, F(width));
  }
};

// Points are pixels * 72 / 96: 12 gives 9 and 16 gives 12. An empty list drops the numbers
// together with their extra space.
TEST_F(FonWriterTest, DescriptionListsTheSizesInPoints) {
  EXPECT_EQ(FonDescription("Family", {12, 16}), "FONTRES 100,96,96 : Family  9, 12 (96 dpi)");
  EXPECT_EQ(FonDescription("F", {}), "FONTRES 100,96,96 : F (96 dpi)");
}

TEST_F(FonWriterTest, HeadersAndTablesStandAtTheirOffsets) {
  Update({12, 16}, 0);
  const std::vector<uint8_t> b = FonFileBytes(document_, {12, 16}, "family");
  const std::string description = FonDescription("Family", {12, 16});
  struct Field {
    const char* what;
    size_t at;
    int bytes;
    uint32_t value;
  };
  // Each font adds a 12-byte entry to the resource table, and module is the length of "family";
  // the positions behind that table follow from these two numbers.
  const uint32_t n = 2, module = 6;
  // Table positions in the NE header count from its start at 128, but that of the non-resident
  // names counts from the start of the file. With two fonts the resident names stand at 24 + 124 =
  // 148, byte 276; the entry table at 158, byte 286, is 2 bytes long, so the non-resident names
  // follow at 24 + 6 + 258 = 288. Two tables with the same position mean that the first is empty,
  // as the segment table is before the resource table.
  const Field fields[] = {
      {"MZ", 0, 2, 0x5A4D},
      {"bytes on the last page", 2, 2, module + uint32_t(description.size()) + 202},
      {"header paragraphs", 8, 2, 4},
      {"stack pointer", 16, 2, 0xB8},
      {"relocation table", 24, 2, 0x40},
      {"new header", 60, 4, 0x80},
      {"stub start", 64, 4, 0x0EBA1F0E},
      {"NE", 128, 2, 0x454E},
      {"linker version", 130, 2, 0x0105},
      {"entry table", 132, 2, n * 12 + 124 + module + 4},
      {"entry table length", 134, 2, 2},
      {"CRC", 136, 4, 0x2C17D3F9},
      {"flags", 140, 2, 0x8300},
      {"non-resident names length", 160, 2, uint32_t(description.size()) + 4},
      {"segment table", 162, 2, 0x40},
      {"resource table", 164, 2, 0x40},
      {"resident names", 166, 2, n * 12 + 124},
      {"module references", 168, 2, n * 12 + 124 + module + 4},
      {"non-resident names", 172, 4, n * 12 + module + 258},
      {"alignment shift", 178, 2, 4},
      {"Windows", 182, 1, 2},
      {"expected version", 190, 2, 0x030A},
      {"resource shift", 192, 2, 4},
      {"FONTDIR type", 194, 2, 0x8007},
      {"FONTDIR length", 204, 2, ((6 + 117) * n + 17) / 16},
      {"FONTDIR flags", 206, 2, 0x0C50},
      {"FONTDIR name", 208, 2, n * 12 + 52},
      {"FONT type", 214, 2, 0x8008},
      {"FONT count", 216, 2, n},
      {"first FONT flags", 226, 2, 0x1C30},
      {"second FONT id", 240, 2, 0x8002},
      {"version type", 246, 2, 0x8010},
      {"version id", 260, 2, 0x8001},
      {"end of types", 266, 2, 0},
      {"resource name", 268, 1, 7},
  };
  for (const Field& f : fields) EXPECT_EQ(Le(b, f.at, f.bytes), f.value) << f.what;
  // The stub starts at 64 and its text 14 bytes later. The '$' belongs to the text: DOS prints up
  // to it.
  EXPECT_EQ(std::string(b.begin() + 78, b.begin() + 120), "This program cannot be run in DOS mode.\r\n$");
  // Byte 276 holds the name's length, so the letters start one byte later.
  EXPECT_EQ(std::string(b.begin() + 277, b.begin() + 283), "family");
  const size_t names = n * 12 + module + 258;
  EXPECT_EQ(b[names], description.size());
  EXPECT_EQ(std::string(b.begin() + names + 1, b.begin() + names + 1 + description.size()), description);
  // These bytes close the file, so they are found by counting back from its end, however long the
  // fonts before them are.
  const uint8_t version[] = {1, 0, 7, 0, 1, 0x80, 0, 'F', 'O', 'N', 'T', 'D', 'I', 'R', 0, 0};
  EXPECT_EQ(std::memcmp(b.data() + b.size() - 16, version, 16), 0);
  // FONTDIR: the count, then per font its ordinal and the first 113 bytes of its header.
  const size_t dir = Le(b, 202, 2) << 4;
  EXPECT_EQ(Le(b, dir, 2), n);
  EXPECT_EQ(Le(b, dir + 2, 2), 1);
  // Resource positions are stored in units of 16 bytes, by the alignment shift of 4, and must be
  // shifted back to index the file.
  const size_t first_font = Le(b, 222, 2) << 4;
  EXPECT_EQ(std::memcmp(b.data() + dir + 4, b.data() + first_font, 113), 0);
  // The FONT resources' lengths leave out the face name's final zero.
  const std::vector<ReadBack> fonts = Read(b);
  ASSERT_EQ(fonts.size(), 2u);
  // The length is in units of 16 bytes, rounded up: a size of 1025 becomes 1024 and gives 64,
  // where counting the last zero would give 65.
  EXPECT_EQ(Le(b, 224, 2), (fonts[0].header.size - 1 + 15) / 16);
  for (const ReadBack& f : fonts) {
    EXPECT_EQ(f.header.face, "Family");
    EXPECT_EQ(f.header.lastChar, 255);
  }
  EXPECT_EQ(fonts[0].header.points, 12);
  EXPECT_EQ(fonts[1].header.points, 16);
  const size_t h = first_font;
  EXPECT_EQ(Le(b, h + 85, 1), 0) << "the Windows character set";
  EXPECT_EQ(Le(b, h + 88, 2), fonts[0].header.pixHeight);
  // The default and break characters are stored as distances from the first code: with a first
  // code of 32 they are 96 and 0.
  EXPECT_EQ(Le(b, h + 97, 1), 128 - fonts[0].header.firstChar);
  EXPECT_EQ(Le(b, h + 98, 1), 32 - fonts[0].header.firstChar);
  // The glyph images follow the 118-byte header and a 4-byte entry for each code and the sentinel.
  // From code 32 that is 118 + 4 * 225 = 1018, the same as 126 + 4 * 223.
  EXPECT_EQ(Le(b, h + 113, 4), 126 + 4 * (255 - fonts[0].header.firstChar));
}

TEST_F(FonWriterTest, SlotsRunFromTheFirstCodeToTheSentinelAndEmptyOnesAreBlank) {
  Update({12}, 0);
  const ObjRef strike = Strike(12);
  // Without these codes 'A' is the only character left, so the file must start at 65. Passing
  // false keeps the lookup from making a character just to delete it.
  for (int32_t code : {32, 103, 160}) {
    if (const ObjRef ch = FontGetChar(strike, code, nullptr, false)) FontAddDelChar(strike, ch, false);
  }
  const std::vector<uint8_t> file = FonFileBytes(document_, {12}, "f");
  const std::vector<ReadBack> fonts = Read(file);
  ASSERT_EQ(fonts.size(), 1u);
  EXPECT_EQ(fonts[0].header.firstChar, 'A');
  // The break character now lies below the first code, so the distance wraps within its byte: 32 -
  // 65 = -33 is stored as 223.
  EXPECT_EQ(file.at(Le(file, 222, 2) * 16 + 98), uint8_t(32 - 'A'));
  // Codes 65 to 255 make 191 slots; the sentinel is not among the glyphs read back.
  ASSERT_EQ(fonts[0].glyphs.size(), 255u - 'A' + 1);
  for (const fon::FontGlyph& g : fonts[0].glyphs) {
    if (g.code == 'A') continue;
    // A code without a character still needs its slot, since a glyph is found by its code minus
    // the first code.
    EXPECT_EQ(g.width, 8) << int(g.code);
    for (uint8_t byte : g.image) EXPECT_EQ(byte, 0) << int(g.code);
  }
}

TEST_F(FonWriterTest, GlyphsAreWrittenFromTheOriginColumnWithoutLosingColumns) {
  Update({12}, 0);
  // Columns 3 and 4 inked on row 0; and a glyph reaching from column 3 to 10.
  SetPixels(12, 'B', {{3, 0}, {4, 0}}, GlyphRect{F(3), 0, F(4), 0}, 6);
  // The box starts at column 3, so counting from the box instead of the origin would move the
  // first pixel from bit 0x10 to 0x80.
  SetPixels(12, 'C', {{3, 1}, {10, 1}}, GlyphRect{F(3), F(1), F(10), F(1)}, 12);
  const std::vector<uint8_t> file = FonFileBytes(document_, {12}, "f");
  const std::vector<ReadBack> fonts = Read(file);
  ASSERT_EQ(fonts.size(), 1u);
  const fon::FontHeader& h = fonts[0].header;
  const int ascent = h.ascent;
  // An image holds its byte columns one after another, each with pixHeight rows from the top down.
  // Row y above the baseline is therefore entry ascent - 1 - y of its column: with an ascent of
  // 10, row 0 is entry 9.
  auto byte_at = [&](char code, int column, int y) {
    const fon::FontGlyph& g = fonts[0].glyphs.at(size_t(code - h.firstChar));
    return g.image[size_t(column) * h.pixHeight + size_t(ascent - 1 - y)];
  };
  // The leftmost pixel is the highest bit: 0x80 >> 3 and 0x80 >> 4 together give 0x18.
  EXPECT_EQ(byte_at('B', 0, 0), 0x18);
  const fon::FontGlyph& c = fonts[0].glyphs.at(size_t('C' - h.firstChar));
  EXPECT_EQ(c.width, 12);
  EXPECT_EQ(byte_at('C', 0, 1), 0x10);
  EXPECT_EQ(byte_at('C', 1, 1), 0x20) << "column 10 kept in the second byte column";
}

TEST_F(FonWriterTest, FreeTypeReadsTheSamePixels) {
  Update({12, 20}, 0);
  const std::vector<uint8_t> file = FonFileBytes(document_, {12, 20}, "family");
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  for (int index = 0; index < 2; ++index) {
    const int size = index == 0 ? 12 : 20;
    FT_Face face = nullptr;
    // FreeType reads from this memory without copying it, so `file` must outlive the face. The
    // index picks the FONT resource.
    ASSERT_EQ(FT_New_Memory_Face(library, file.data(), FT_Long(file.size()), index, &face), 0);
    EXPECT_EQ(face->num_faces, 2);
    EXPECT_STREQ(face->family_name, "Family");
    ASSERT_EQ(face->num_fixed_sizes, 1);
    const int first = Read(file)[size_t(index)].header.firstChar;
    // The ascent comes from the strike, not from the file, so rows written from another baseline
    // show up as moved pixels.
    const int ascent = TagLong(Strike(size), kTagMaxAscent);
    for (int code : {'A', 'g'}) {
      // FreeType keeps glyph 0 for the default character, so slots count from 1: with a first code
      // of 32, 'A' is glyph 34.
      ASSERT_EQ(FT_Load_Glyph(face, FT_UInt(code - first + 1), FT_LOAD_DEFAULT), 0);
      const FT_Bitmap& bm = face->glyph->bitmap;
      Pixels seen;
      for (unsigned r = 0; r < bm.rows; ++r) {
        for (unsigned x = 0; x < bm.width; ++x) {
          if (bm.buffer[r * unsigned(bm.pitch) + x / 8] & (0x80 >> (x % 8))) seen.insert({int(x), ascent - 1 - int(r)});
        }
      }
      EXPECT_EQ(seen, InkOf(size, code)) << size << " " << char(code);
      EXPECT_EQ(face->glyph->advance.x >> 6, FixedRound(TagReal(StrikeChar(size, code), kTagWidth)));
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
}

// FontForge opens the written file with both strikes and writes them out again as BDF, which
// FreeType reads back with the pixels of our strikes.
TEST_F(FonWriterTest, FontForgeOpensTheStrikesWithTheSameImages) {
  std::string out;
  if (RunProgram({"/usr/bin/python3", "-c", "import fontforge"}, &out) != 0) GTEST_SKIP() << "no FontForge module";
  Update({12, 20}, 0);
  ScratchDir dir;
  const std::string fon = dir.Path("family.fon"), bdf = dir.Path("again.bdf");
  WriteFileBytes(fon, FonFileBytes(document_, {12, 20}, "family"));
  ASSERT_EQ(RunProgram({"/usr/bin/python3", "-c",
                        "import sys, fontforge\n"
                        "f = fontforge.open(sys.argv[1])\n"
                        "print(sorted(f.bitmapSizes))\n"
                        "f.generate(sys.argv[2], bitmap_type='bdf')\n",
                        fon, bdf},
                       &out),
            0)
      << out;
  // FontForge names each strike by the size its header's points give at the screen resolution:
  // two strikes, in the order of ours.
  int small = 0, large = 0;
  // Skips whatever was printed ahead of the list of sizes.
  const size_t list = out.find('[');
  ASSERT_NE(list, std::string::npos) << out;
  ASSERT_EQ(std::sscanf(out.c_str() + list, "[%d, %d]", &small, &large), 2) << out;
  EXPECT_LT(small, large);
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  // FontForge chooses the names of the BDF files, so they are found by extension; the .fon in the
  // same folder is passed over.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    if (entry.path().extension() != ".bdf") continue;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, entry.path().c_str(), 0, &face), 0) << entry.path();
    const int pixels = face->available_sizes[0].height;
    ASSERT_TRUE(pixels == small || pixels == large) << pixels;
    // FontForge's sizes need not equal our pixel sizes, so only their order ties a file to a
    // strike.
    const int size = pixels == small ? 12 : 20;
    // The file's encoding is FontForge's name for the Windows code page: its own charmap.
    ASSERT_GT(face->num_charmaps, 0);
    // FreeType selects only a Unicode charmap by itself, so this one is set before the first
    // lookup.
    FT_Set_Charmap(face, face->charmaps[0]);
    for (int code : {'A', 'g'}) {
      const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(code));
      ASSERT_NE(index, 0u) << char(code);
      ASSERT_EQ(FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO), 0);
      const FT_GlyphSlot g = face->glyph;
      Pixels seen;
      for (unsigned r = 0; r < g->bitmap.rows; ++r) {
        for (unsigned x = 0; x < g->bitmap.width; ++x) {
          // A BDF glyph has a box of its own, so positions come from bitmap_left and bitmap_top,
          // not from the ascent.
          if (g->bitmap.buffer[r * unsigned(g->bitmap.pitch) + x / 8] & (0x80 >> (x % 8)))
            seen.insert({g->bitmap_left + int(x), g->bitmap_top - 1 - int(r)});
        }
      }
      EXPECT_EQ(seen, InkOf(size, code)) << size << " " << char(code);
    }
    FT_Done_Face(face);
    ++checked_sizes_;
  }
  FT_Done_FreeType(library);
  EXPECT_EQ(checked_sizes_, 2) << out;
}

TEST_F(FonWriterTest, FailuresLeaveNoFile) {
  Update({12}, 0);
  const std::string folder = ::testing::TempDir() + "fon_writer/";
  std::filesystem::create_directories(folder);
  struct Case {
    const char* what;
    std::vector<int16_t> sizes;
    std::string path;
    int16_t code;
  };
  // Size 12 has a strike in both cases: one missing size is enough to refuse the whole file.
  const Case cases[] = {
      {"a size without a strike", {12, 14}, folder + "missing.fon", kErrNoBitmapFonts},
      {"a folder that is not there", {12}, folder + "none/f.fon", kErrShortWrite},
  };
  for (const Case& c : cases) {
    // Starts at 0 for each case, so a code left by the case before cannot pass.
    int16_t code = 0;
    EXPECT_FALSE(TryWithFrame([&] { WriteFonFile(document_, c.sizes, c.path); },
                              [&](int16_t failure, int32_t) { code = failure; }))
        << c.what;
    EXPECT_EQ(code, c.code) << c.what;
    EXPECT_FALSE(std::filesystem::exists(c.path)) << c.what;
  }
  const std::string good = folder + "good.fon";
  WriteFonFile(document_, {12}, good);
  EXPECT_EQ(std::filesystem::file_size(good), FonFileBytes(document_, {12}, "good").size());
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace bitmaps
