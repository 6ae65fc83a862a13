// The TrueType class's generation road: the option block and the bridge settings it hands
// to the font library's TrueType generator, taken from the flags word, the generation
// options and the caller's numbers.
#include "generate/truetype_class.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <numeric>
#include <vector>

#include "app/fontio/truetype_font_read.h"
#include "fontlib/formats/library_generators.h"
#include "generate/ps_font_generator_class.h"
#include "model/document/fonts.h"
#include "runtime/core/message_numbers.h"
#include "tests/generate/generate_fixture.h"
#include "tests/support/run_program.h"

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
                          }});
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
  std::vector<std::string> licensed_, signed_;
  quill::testing::ScratchDir scratch_;
  std::filesystem::path saved_;
};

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

}  // namespace
}  // namespace generate
