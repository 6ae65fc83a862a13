// The export of a feature file from the document font's glyph names: a TeX Gyre font opened
// as the user opens it gives a file that feaLib compiles against the font; a file that cannot
// be written gives no file and an alert naming the path.
#include "app/fontio/feature_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "model/document/tag_access.h"
#include "tests/app/fontio/export_fixture.h"
#include "tests/support/run_program.h"

namespace fontio {
namespace {

const std::string kTermes = "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyretermes-regular.otf";
const std::string kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class FeatureExportTest : public testing::ExportTest {
 protected:
  void TearDown() override {
    SetFeatureFilePrompt(nullptr);
    ExportTest::TearDown();
  }
};

TEST_F(FeatureExportTest, TexGyreGlyphNamesGiveAFileFeaLibCompiles) {
  if (!std::filesystem::exists(kTermes)) GTEST_SKIP() << kTermes << " is not installed";
  const ObjRef font = Open(kTermes);
  ASSERT_NE(font, kNullObject);
  const std::string path = scratch_.Path("layout.fea");
  SetFeatureFilePrompt([&] { return path; });
  EXPECT_TRUE(GenerateFeatureFile(font, scratch_.Path("direct.fea")));
  ExportOpenTypeLayout(font);
  Close(font);
  EXPECT_TRUE(alerts_.empty()) << (alerts_.empty() ? "" : alerts_[0]);
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text.rfind("languagesystem DFLT dflt;\r\n", 0), 0u) << text.substr(0, 200);
  EXPECT_NE(text.find("feature liga {"), std::string::npos) << text.substr(0, 3000);
  std::string output;
  EXPECT_EQ(quill::testing::RunProgram({"/usr/bin/python3",
                                        std::string(QUILL_SOURCE_DIR) + "/tests/fontlib/layout/feature_judge.py",
                                        "compile", kTermes, path, scratch_.Path("built.otf"), "GPOS"},
                                       &output),
            0)
      << output;
}

TEST_F(FeatureExportTest, CancelWritesNothingAndAFailureNamesTheFile) {
  const ObjRef font = Open(kSans);
  ASSERT_NE(font, kNullObject);
  // Cancelling the dialog writes nothing and says nothing; a file that cannot be written is
  // reported with its path and not left behind.
  SetFeatureFilePrompt([] { return std::string(); });
  ExportOpenTypeLayout(font);
  EXPECT_TRUE(alerts_.empty());
  const std::string missing = scratch_.Path("no/such/folder/out.fea");
  SetFeatureFilePrompt([&] { return missing; });
  ExportOpenTypeLayout(font);
  Close(font);
  EXPECT_FALSE(std::filesystem::exists(missing));
  ASSERT_EQ(alerts_.size(), 1u);
  EXPECT_NE(alerts_[0].find(missing), std::string::npos) << alerts_[0];
}

}  // namespace
}  // namespace fontio
