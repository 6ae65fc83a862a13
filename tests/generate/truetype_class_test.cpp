// The TrueType class's generation road: the option block and the bridge settings it hands
// to the font library's TrueType generator, taken from the flags word, the generation
// options and the caller's numbers; a read font's strikes carried into the generated file's
// embedded bitmaps.
#include "generate/truetype_class.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <set>
#include <utility>
#include <vector>

#include "app/fontio/truetype_font_read.h"
#include "fontlib/formats/kit_client.h"
#include "fontlib/formats/library_generators.h"
#include "generate/ps_font_generator_class.h"
#include "model/bitmaps/bitmap_object.h"
#include "model/bitmaps/strike_update.h"
#include "model/document/font_document.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/tag_numbers.h"
#include "runtime/core/message_numbers.h"
#include "runtime/io/memory_streams.h"
#include "runtime/io/stream_objects.h"
#include "tests/generate/generate_fixture.h"
#include "tests/support/run_program.h"
#include "truetype/bitmap_scales.h"
#include "truetype/bitmap_strikes.h"
#include "truetype/sfnt_file.h"
#include "truetype/ttf_file.h"
#include "truetype/tt_writer_work.h"

namespace generate {
namespace {

TEST(TrueTypeGeneration, OptionBlockTakesFlagsPreferencesAndAtMost48Numbers) {
  std::array<uint8_t, 26> options{};
  options[15] = 0xFF;  // the TrueType hints byte, read as a signed byte
  options[16] = 1;
  options[17] = 1;
  std::vector<uint16_t> numbers(60);
  std::iota(numbers.begin(), numbers.end(), uint16_t{1000});

  const fontlib::ExportOptions plain = TrueTypeExportOptions(0x40, options, numbers, true);
  const std::vector<uint16_t> kept = ExportOptionNumbers(plain);
  ASSERT_EQ(kept.size(), 48u);
  EXPECT_EQ(kept.front(), 1000);
  EXPECT_EQ(kept.back(), 1047);
  EXPECT_EQ(plain.kernFeature, 0);
  EXPECT_EQ(plain.type1Flex, 0);
  EXPECT_EQ(plain.type1Hints, -1);
  EXPECT_EQ(plain.verticalMetrics, 1);
  EXPECT_EQ(plain.ttHinting, 1) << "defaults stay";
  EXPECT_EQ(plain.storedTables, 1);
  EXPECT_EQ(plain.field14, 0);

  options[17] = 0;
  const fontlib::ExportOptions stored = TrueTypeExportOptions(0x40 | 0x10 | 0x800, options, {}, false);
  EXPECT_EQ(stored.type1Flex, 1);
  EXPECT_EQ(stored.field14, 1);
  EXPECT_EQ(stored.storedTables, 0);
  EXPECT_EQ(stored.ttOption800, 1);
  EXPECT_EQ(stored.verticalMetrics, 0);
  EXPECT_TRUE(ExportOptionNumbers(stored).empty());
}

TEST(TrueTypeGeneration, BridgeSettingsAskForTheFeatureFileAndTheFourSpecialGlyphs) {
  std::array<uint8_t, 26> options{};
  const bridge::TransferSettings plain = TrueTypeTransferSettings(0x40, options, "out.ttf", true);
  EXPECT_STREQ(plain.outputPath, "out.ttf");
  EXPECT_EQ(plain.encodingRange, 0);
  EXPECT_EQ(plain.wantFeatureFile, 1);
  EXPECT_EQ(plain.standardNames, 1);
  EXPECT_EQ(plain.symbol, 0);
  EXPECT_EQ(plain.fourSpecialGlyphs, 1);
  EXPECT_EQ(plain.twoSpecialGlyphs, 0);

  options[19] = 1;  // Windows Symbol encoding
  const bridge::TransferSettings symbol = TrueTypeTransferSettings(0x40 | 0x20, options, "out.ttf", false);
  EXPECT_EQ(symbol.symbol, 7);
  EXPECT_EQ(symbol.standardNames, 0);
  EXPECT_EQ(symbol.twoSpecialGlyphs, 1);
  EXPECT_EQ(symbol.wantFeatureFile, 0);
}

constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class TrueTypeGenerateFont : public testing::GenerateTest {
 protected:
  void SetUp() override {
    GenerateTest::SetUp();
    options_.fill(0);
    options_[15] = 1;
    SetPreferenceStore({[](int n) -> intptr_t { return n == 62 ? 1 : 0; },
                        [this](int n) -> void* { return n == 38 ? options_.data() : nullptr; },
                        []() -> int16_t { return 0; }});
    fontlib::InstallLibraryGenerators();
    SetTrueTypeFinishers({[this](ObjRef, const std::string& path) { licensed_.push_back(path); },
                          [this](ObjRef, const std::string& path) {
                            signed_.push_back(path);
                            return int32_t{0};
                          },
                          [this](ObjRef, const std::string& path) { imported_.push_back(path); }});
    saved_ = std::filesystem::current_path();
    std::filesystem::current_path(scratch_.path());
  }
  void TearDown() override {
    std::filesystem::current_path(saved_);
    SetTrueTypeFinishers({});
    fontlib::ResetLibraryWriters();
    GenerateTest::TearDown();
  }
  std::array<uint8_t, 26> options_{};
  std::vector<std::string> licensed_, signed_, imported_;
  quill::testing::ScratchDir scratch_;
  std::filesystem::path saved_;
};

// A font read from a file stream takes the licence metadata of that file's path; one read
// from a stream of no file has no path to take them from.
TEST_F(TrueTypeGenerateFont, AFontReadFromAFileImportsTheLicenceMetadataOfItsPath) {
  if (!quill::testing::FileExists(kDejaVuSans)) GTEST_SKIP() << "no DejaVu Sans";
  const std::shared_ptr<MFileStream> file = NewMFileStream(NewMFile(kDejaVuSans, nullptr));
  file->Open(0);
  const ObjRef fromFile = static_cast<ObjRef>(SendToClass(kClassTrueType, kMsgFontRead, ObjectOfStream(file)));
  ASSERT_NE(fromFile, kNullObject);
  fonts_.push_back(fromFile);
  EXPECT_EQ(imported_, std::vector<std::string>{kDejaVuSans});

  const auto bytes = quill::testing::ReadFileBytes(kDejaVuSans);
  auto heap = std::make_shared<HeapStream>();
  int32_t n = static_cast<int32_t>(bytes.size());
  heap->Write(n, bytes.data());
  heap->SetPosition(0);
  const ObjRef fromMemory = static_cast<ObjRef>(SendToClass(kClassTrueType, kMsgFontRead, ObjectOfStream(heap)));
  ASSERT_NE(fromMemory, kNullObject);
  fonts_.push_back(fromMemory);
  EXPECT_EQ(imported_.size(), 1u);
}

TEST_F(TrueTypeGenerateFont, AReadFontIsGeneratedThroughTheLibraryThenLicensedAndSigned) {
  if (!quill::testing::FileExists(kDejaVuSans)) GTEST_SKIP() << "no DejaVu Sans";
  const ObjRef font = fontio::TrueTypeFontRead(quill::testing::ReadFileBytes(kDejaVuSans), {});
  fonts_.push_back(font);
  NormalizeFontEm(font, kInternalEm);
  PutReal(font, kTagEm, 0, kInternalEm);
  GenerateFontRequest request;
  request.flags = 0x40;
  SendToClass(kClassTrueType, kMsgGenerateFont, font, &request);
  EXPECT_EQ(CurrentTrueTypeFlags(), 0u);

  ASSERT_EQ(licensed_.size(), 1u);
  EXPECT_EQ(signed_, licensed_);
  const std::string written = licensed_[0];
  EXPECT_EQ(std::filesystem::path(written).extension(), ".ttf");
  ASSERT_TRUE(quill::testing::FileExists(written)) << written;
  std::string output;
  EXPECT_EQ(quill::testing::RunProgram({"ots-sanitize", written, scratch_.Path("sanitized.ttf")}, &output), 0)
      << output;
}

// A font whose layout choice is "Use external file" has that file's features compiled into the
// TrueType font it is generated as; the user's file stays where it was.
TEST_F(TrueTypeGenerateFont, TheFontsExternalFeatureFileIsCompiledIntoTheFont) {
  if (!quill::testing::FileExists(kDejaVuSans)) GTEST_SKIP() << "no DejaVu Sans";
  if (!fontlib::LocateKit()) GTEST_SKIP() << "the font development kit is missing";
  const ObjRef font = fontio::TrueTypeFontRead(quill::testing::ReadFileBytes(kDejaVuSans), {});
  fonts_.push_back(font);
  NormalizeFontEm(font, kInternalEm);
  PutReal(font, kTagEm, 0, kInternalEm);
  const std::string features = scratch_.Path("ligatures.fea");
  std::ofstream(features) << "languagesystem DFLT dflt;\nfeature liga {\n  sub f i by fi;\n} liga;\n";
  PutLong(font, kTagGenerateLayoutFeature, 0, 1);
  TagDictPutString(font, kTagFontExtarnalAFDKOfeaFile, 0, features.c_str());
  GenerateFontRequest request;
  request.flags = 0x40;
  SendToClass(kClassTrueType, kMsgGenerateFont, font, &request);

  ASSERT_EQ(licensed_.size(), 1u);
  EXPECT_TRUE(quill::testing::FileExists(features)) << "the user's feature file was removed";
  std::string output;
  ASSERT_EQ(quill::testing::RunProgram({"/usr/bin/python3", "-c",
                                        "import sys; from fontTools.ttLib import TTFont; "
                                        "print(' '.join(r.FeatureTag for r in TTFont(sys.argv[1])['GSUB'].table."
                                        "FeatureList.FeatureRecord))",
                                        licensed_[0]},
                                       &output),
            0)
      << output;
  EXPECT_NE(output.find("liga"), std::string::npos) << output;
}

using Ink = std::set<std::pair<int, int>>;  // (column, row) of inked pixels, rows growing upwards

// The inked pixels of rows of `row_bytes` bytes, top row first, whose top-left pixel is at
// (left, top).
Ink InkOfRows(const uint8_t* rows, int row_bytes, int width, int height, int left, int top) {
  Ink ink;
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      if (rows[r * row_bytes + c / 8] & (0x80 >> (c % 8))) ink.insert({left + c, top - r});
    }
  }
  return ink;
}

// The table's bytes as FreeType reads them from the face; empty when the face has none.
std::vector<uint8_t> TableOf(FT_Face face, const char* tag) {
  const FT_ULong t = FT_MAKE_TAG(tag[0], tag[1], tag[2], tag[3]);
  FT_ULong length = 0;
  if (FT_Load_Sfnt_Table(face, t, 0, nullptr, &length) != 0) return {};
  std::vector<uint8_t> bytes(length);
  if (FT_Load_Sfnt_Table(face, t, 0, bytes.data(), &length) != 0) return {};
  return bytes;
}

// The embedded bitmaps of a font file against the strikes' ink per size and character:
// FreeType's bitmap and our strike reader's image of each are the ink; `ebsc`, when given,
// receives the file's scaling table.
void ExpectEmbeddedStrikes(const std::vector<uint8_t>& bytes, const std::vector<int16_t>& sizes,
                           const std::map<int, std::map<uint32_t, Ink>>& ours, std::vector<uint8_t>* ebsc) {
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face), 0);
  EXPECT_EQ(face->num_fixed_sizes, 3);
  const std::vector<truetype::SbitStrike> read = truetype::ReadBitmapStrikes(TableOf(face, "EBLC"), TableOf(face, "EBDT"));
  ASSERT_EQ(read.size(), 3u);
  for (size_t k = 0; k < read.size(); ++k) {
    const int size = sizes[k];
    EXPECT_EQ(read[k].ppem, size);
    std::map<uint16_t, const truetype::SbitGlyph*> by_glyph;
    for (const truetype::SbitGlyph& g : read[k].glyphs) by_glyph[g.glyph] = &g;
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, FT_UInt(size)), 0);
    for (const auto& [u, ink] : ours.at(size)) {
      const FT_UInt index = FT_Get_Char_Index(face, u);
      ASSERT_NE(index, 0u) << u;
      ASSERT_EQ(FT_Load_Glyph(face, index, FT_LOAD_DEFAULT), 0) << size << " " << u;
      const FT_GlyphSlot slot = face->glyph;
      ASSERT_EQ(slot->format, FT_GLYPH_FORMAT_BITMAP) << size << " " << u;
      EXPECT_EQ(InkOfRows(slot->bitmap.buffer, slot->bitmap.pitch, int(slot->bitmap.width), int(slot->bitmap.rows),
                          slot->bitmap_left, slot->bitmap_top - 1),
                ink)
          << "FreeType's bitmap of U+" << u << " at " << size;
      const auto found = by_glyph.find(uint16_t(index));
      ASSERT_NE(found, by_glyph.end()) << size << " " << u;
      const truetype::SbitGlyph& g = *found->second;
      EXPECT_EQ(InkOfRows(g.rows.data(), g.rowBytes, g.width, g.height, g.bearingX, g.bearingY - 1), ink)
          << "our reader's image of U+" << u << " at " << size;
    }
  }
  if (ebsc != nullptr) *ebsc = TableOf(face, "EBSC");
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

// DejaVu Sans with strikes made from its outlines at 12, 16 and 24 pixels, generated as
// TrueType: the file carries the strikes as embedded bitmaps, FreeType loads every printable
// ASCII glyph's bitmap equal to the strike's character, and our strike reader reads the same
// images back from the written tables; written again with a scaling table beside them, the
// strikes stay and the scaling table reads back equal.
TEST_F(TrueTypeGenerateFont, StrikesOfAReadFontBecomeEmbeddedBitmapsThatFreeTypeAndOurReaderSeeEqual) {
  if (!quill::testing::FileExists(kDejaVuSans)) GTEST_SKIP() << "no DejaVu Sans";
  const ObjRef font = fontio::TrueTypeFontRead(quill::testing::ReadFileBytes(kDejaVuSans), {});
  fonts_.push_back(font);
  NormalizeFontEm(font, kInternalEm);
  PutReal(font, kTagEm, 0, kInternalEm);
  const ObjRef document = NewDocument();
  QlmDocReplaceFont(document, font);
  bitmaps::InstallStrikeUpdate();
  bitmaps::StrikeUpdateRequest update;
  update.sizes = {12, 16, 24};
  bitmaps::UpdateStrikesFromOutlines(font, &update);

  // What the strikes hold: per size, the ink of each printable ASCII character with ink.
  std::map<int, std::map<uint32_t, Ink>> ours;
  for (int size : update.sizes) {
    const ObjRef strike = QlmDocGetBMFont(document, kTagBitmapFonts, size, false, kBMFontExact);
    ASSERT_NE(strike, kNullObject) << size;
    for (uint32_t u = 0x21; u < 0x7F; ++u) {
      const int32_t code = FontCharNumOfUnicode(font, int32_t(u));
      const ObjRef ch = code >= 0 ? FontGetChar(strike, code, nullptr, false) : kNullObject;
      if (ch == kNullObject || !TagKnown(ch, kTagBits)) continue;
      const bitmaps::MonoBitmap pixels = bitmaps::LoadPixels(TagObject(ch, kTagBits));
      Ink ink;
      for (int r = 0; r < pixels.Rows(); ++r) {
        for (int c = 0; c < pixels.Columns(); ++c) {
          const int x = pixels.LeftPixel() + c, y = pixels.TopPixel() - r;
          if (pixels.At(x, y)) ink.insert({x, y});
        }
      }
      if (!ink.empty()) ours[size][u] = ink;
    }
    ASSERT_GT(ours[size].size(), 80u) << size;
  }

  GenerateFontRequest request;
  request.flags = 0x40;
  SendToClass(kClassTrueType, kMsgGenerateFont, font, &request);
  Release(document);
  ASSERT_EQ(licensed_.size(), 1u);
  const std::vector<uint8_t> bytes = quill::testing::ReadFileBytes(licensed_[0]);

  ASSERT_NO_FATAL_FAILURE(ExpectEmbeddedStrikes(bytes, update.sizes, ours, nullptr));
  // fontTools decompiles the index and every image (it has no scaling table to judge).
  std::string out;
  if (quill::testing::RunProgram({"/usr/bin/python3", "-c", "import fontTools"}, &out) == 0) {
    EXPECT_EQ(quill::testing::RunProgram({"/usr/bin/python3", "-c",
                                          "import sys; from fontTools.ttLib import TTFont; f = TTFont(sys.argv[1]); "
                                          "s = f['EBLC'].strikes; d = f['EBDT'].strikeData; "
                                          "assert [x.bitmapSizeTable.ppemY for x in s] == [12, 16, 24]; "
                                          "[g.decompile() for strike in d for g in strike.values()]",
                                          licensed_[0]},
                                         &out),
              0)
        << out;
  }

  // The file read into the table model with a scaling record added beside the strikes (14
  // pixels drawn from the 12-pixel strike) and written again: the strikes come out the same
  // and the record reads back equal.
  truetype::SbitScale scale;
  scale.hori = {11, uint8_t(-3), 12, 0, 1, 0, 0, 0, 0, 0, 0, 0};
  scale.ppemX = scale.ppemY = 14;
  scale.substitutePpemX = scale.substitutePpemY = 12;
  std::vector<uint8_t> copy = bytes;
  truetype::TTF_FILE_RAM in(copy.data(), int32_t(copy.size()));
  truetype::TTF ttf;
  ttf.LoadFrom(&in);
  ASSERT_EQ(ttf.GetError(), truetype::kTTNoError);
  ASSERT_NE(truetype::AddRawTable(ttf, "EBSC", truetype::WriteBitmapScales({scale}), truetype::kIdEBSC), nullptr);
  truetype::TTF_FILE_RAM written(4096);
  ttf.SaveTo(&written);
  ASSERT_EQ(ttf.GetError(), truetype::kTTNoError);
  const std::vector<uint8_t> rewritten(written.GetBuffer(), written.GetBuffer() + written.GetLength());
  std::vector<uint8_t> ebsc;
  ASSERT_NO_FATAL_FAILURE(ExpectEmbeddedStrikes(rewritten, update.sizes, ours, &ebsc));
  EXPECT_EQ(truetype::ReadBitmapScales(ebsc), std::vector<truetype::SbitScale>{scale});
}

}  // namespace
}  // namespace generate
