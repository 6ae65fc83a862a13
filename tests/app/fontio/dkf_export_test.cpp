// The export of a document font as a DKF file: the file reads back through the library's
// reader as the font the document sender makes (every glyph, its name and advance); Cancel
// writes nothing; a file that cannot be written is reported by its path and leaves nothing.
#include "app/fontio/dkf_export.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "bridge/document_sender.h"
#include "fontlib/font/font.h"
#include "fontlib/formats/library_generators.h"
#include "fontlib/formats/library_read.h"
#include "fontlib/formats/library_write.h"
#include "fontlib/glyph/glyph.h"
#include "tests/app/fontio/export_fixture.h"

namespace fontio {
namespace {

const std::string kExportedSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The library's generators are installed for each test, and its writers are reset afterwards,
// before the base fixture is taken down.
class DkfExportTest : public testing::ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    fontlib::InstallLibraryGenerators();
  }
  void TearDown() override {
    // The prompts capture variables of the test body by reference, and those are gone by now, so
    // the prompt must not stay installed.
    SetDkfExportPrompt(nullptr);
    fontlib::ResetLibraryWriters();
    ExportTest::TearDown();
  }
};

TEST_F(DkfExportTest, TheFileReadsBackAsTheFontTheDocumentSends) {
  const ObjRef font = Open(kExportedSans);
  ASSERT_NE(font, kNullObject);
  const std::string path = scratch_.Path("sans.dkf");
  std::string offered;
  SetDkfExportPrompt([&](const std::string& name) {
    offered = name;
    return path;
  });
  ExportZentrakFont(font, "DejaVuSans.dkf");
  EXPECT_EQ(offered, "DejaVuSans.dkf");
  EXPECT_TRUE(alerts_.empty()) << (alerts_.empty() ? "" : alerts_[0]);

  bridge::TransferSettings settings;
  bridge::InitTransferSettings(&settings);
  // The comparison below goes glyph by glyph, so these settings must make the sender give the same
  // glyphs in the same order as the export wrote.
  settings.encodingRange = 2;
  settings.twoSpecialGlyphs = 1;
  std::unique_ptr<bridge::Qlm2ZTTransfer> sent(bridge::NewQlm2ZTTransfer(font, &settings));
  Close(font);
  ASSERT_NE(sent, nullptr);
  // This font belongs to the transfer object and is read after the document was closed, so the
  // transfer must live until the end of the test.
  const fontlib::FONT* expected = sent->GetFont();
  ASSERT_NE(expected, nullptr);

  fontlib::zt2qlm_transfer_send builder;
  ASSERT_EQ(fontlib::ReadFontFileByKind(fontlib::kReadFromPath, path.c_str(), 0, nullptr, &builder), 0);
  const fontlib::FONT* read = builder.GetFont();
  ASSERT_NE(read, nullptr);
  // Keeps the loop from passing on an empty or nearly empty font; the equal counts then make every
  // index valid in both fonts.
  ASSERT_GT(expected->GlyphCount(), 1000);
  ASSERT_EQ(read->GlyphCount(), expected->GlyphCount());
  for (int32_t i = 0; i < expected->GlyphCount(); ++i) {
    const fontlib::GLYPH* want = expected->GetGlyph(i);
    const fontlib::GLYPH* got = read->GetGlyph(i);
    ASSERT_STREQ(got->name, want->name) << i;
    ASSERT_EQ(got->advances[0].x, want->advances[0].x) << want->name;
    ASSERT_EQ(got->nodeCount, want->nodeCount) << want->name;
  }
}

TEST_F(DkfExportTest, CancelWritesNothingAndAFailureNamesTheFile) {
  const ObjRef font = Open(kExportedSans);
  ASSERT_NE(font, kNullObject);
  // An empty path from the prompt means Cancel: the export ends without an alert.
  SetDkfExportPrompt([](const std::string&) { return std::string(); });
  ExportZentrakFont(font, "x.dkf");
  EXPECT_TRUE(alerts_.empty());
  // The folders in this path do not exist, so the file cannot be created there.
  const std::string missing = scratch_.Path("no/such/folder/out.dkf");
  SetDkfExportPrompt([&](const std::string&) { return missing; });
  ExportZentrakFont(font, "x.dkf");
  Close(font);
  EXPECT_FALSE(std::filesystem::exists(missing));
  // Exactly one alert in total: the cancelled export added none and the failed one is reported
  // once.
  ASSERT_EQ(alerts_.size(), 1u);
  EXPECT_NE(alerts_[0].find(missing), std::string::npos) << alerts_[0];
}

}  // namespace
}  // namespace fontio
