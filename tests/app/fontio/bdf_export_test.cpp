// The export of a bitmap strike as a BDF file: the save dialog is offered the document's
// strike sizes, and the strike chosen is written as a file FreeType opens at that size with
// the glyphs of the font and bdftopcf compiles; a document without strikes exports nothing.
#include "app/fontio/bdf_export.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bridge/autohint_service.h"
#include "bridge/document_sender.h"
#include "fontlib/formats/bdf_writer.h"
#include "model/bitmaps/bitmap_object.h"
#include "model/bitmaps/strike_metrics.h"
#include "model/bitmaps/strike_update.h"
#include "model/document/bitmap_sizes.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "tests/app/fontio/export_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace fontio {
namespace {

const std::string kStrikeSource = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class BdfExportTest : public testing::ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    bitmaps::RegisterBitmapClasses();
    bridge::InstallAutohintService();
    bitmaps::InstallStrikeMethods();
    bitmaps::InstallStrikeUpdate();
  }
  void TearDown() override {
    SetBdfExportPrompt(nullptr);
    ExportTest::TearDown();
  }
};

TEST_F(BdfExportTest, TheChosenStrikeIsWrittenAsAFileFreeTypeOpensAtItsSize) {
  const ObjRef font = Open(kStrikeSource);
  ASSERT_NE(font, kNullObject);
  DocSetBitmapSizes("12,20", font, false);
  ASSERT_EQ(CollectBitmapSizes(TagObject(font, kTagDocument)), (std::vector<int16_t>{12, 20}));
  const std::string path = scratch_.Path("sans20.bdf");
  std::vector<int16_t> offered;
  std::string defaultName;
  SetBdfExportPrompt([&](const std::string& name, const std::vector<int16_t>& sizes) {
    defaultName = name;
    offered = sizes;
    return BdfExportChoice{path, 20};
  });
  ExportBDF(font);
  Close(font);
  EXPECT_EQ(offered, (std::vector<int16_t>{12, 20}));
  EXPECT_EQ(defaultName, "DejaVuSans.bdf");
  EXPECT_TRUE(alerts_.empty()) << (alerts_.empty() ? "" : alerts_[0]);

  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0) << path;
  ASSERT_EQ(face->num_fixed_sizes, 1);
  EXPECT_EQ(face->available_sizes[0].y_ppem >> 6, 20);
  EXPECT_GT(face->num_glyphs, 1000);
  for (FT_ULong code : {FT_ULong{'A'}, FT_ULong{'g'}, FT_ULong{0x416}}) {
    const FT_UInt index = FT_Get_Char_Index(face, code);
    ASSERT_NE(index, 0u) << code;
    ASSERT_EQ(FT_Load_Glyph(face, index, FT_LOAD_DEFAULT), 0) << code;
    EXPECT_GT(face->glyph->bitmap.rows, 5u) << code;
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);

  // Its lines end in line feeds, which the X font compiler reads.
  const std::vector<uint8_t> text = quill::testing::ReadFileBytes(path);
  EXPECT_EQ(std::string(text.begin(), text.begin() + std::min<size_t>(text.size(), 14)), "STARTFONT 2.1\n");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 0);
  std::string output;
  const int status = quill::testing::RunProgram({"bdftopcf", "-o", scratch_.Path("sans20.pcf"), path}, &output);
  if (status != 127) {  // 127: bdftopcf is not installed
    EXPECT_EQ(status, 0) << output;
  }
}

// The export walks each glyph with its name, code, advance and image of the chosen strike
// alone; the BDF text of that walk is the text of the whole font's walk.
TEST_F(BdfExportTest, TheStrikeOnlyWalkWritesTheTextOfTheWholeWalk) {
  const ObjRef font = Open(kStrikeSource);
  ASSERT_NE(font, kNullObject);
  DocSetBitmapSizes("12,20", font, false);
  const auto text = [&](int32_t strike_only, int32_t pixels) {
    bridge::TransferSettings settings;
    bridge::InitTransferSettings(&settings);
    settings.encodingRange = 2;
    settings.strikeOnly = strike_only;
    std::unique_ptr<bridge::Qlm2ZTTransfer> transfer(bridge::NewQlm2ZTTransfer(font, &settings));
    return transfer != nullptr ? fontlib::BDFFontText(*transfer->GetFont(), pixels, fontlib::BDFLineEnds::kLF) : "";
  };
  for (int32_t pixels : {12, 20}) {
    const std::string whole = text(0, pixels);
    EXPECT_GT(std::count(whole.begin(), whole.end(), '\n'), 10000) << pixels;
    EXPECT_EQ(text(pixels, pixels), whole) << pixels;
  }
  Close(font);
}

TEST_F(BdfExportTest, ADocumentWithoutStrikesExportsNothing) {
  const ObjRef font = Open(kStrikeSource);
  ASSERT_NE(font, kNullObject);
  bool asked = false;
  SetBdfExportPrompt([&](const std::string&, const std::vector<int16_t>&) {
    asked = true;
    return BdfExportChoice{scratch_.Path("none.bdf"), 12};
  });
  ExportBDF(font);
  Close(font);
  EXPECT_FALSE(asked);
  EXPECT_FALSE(std::filesystem::exists(scratch_.Path("none.bdf")));
}

}  // namespace
}  // namespace fontio
