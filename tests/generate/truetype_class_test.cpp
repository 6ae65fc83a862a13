// The TrueType class's generation road: the option block and the bridge settings it hands
// to the font library's TrueType generator, taken from the flags word, the generation
// options and the caller's numbers.
#include "generate/truetype_class.h"

#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <vector>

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
  EXPECT_EQ(plain.field2, 0);
  EXPECT_EQ(plain.field3, -1);
  EXPECT_EQ(plain.verticalMetrics, 1);
  EXPECT_EQ(plain.ttHinting, 1) << "defaults stay";
  EXPECT_EQ(plain.storedTables, 1);
  EXPECT_EQ(plain.field14, 0);

  options[17] = 0;
  const fontlib::ExportOptions stored = TrueTypeExportOptions(0x40 | 0x10 | 0x800, options, {}, false);
  EXPECT_EQ(stored.field2, 1);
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

}  // namespace
}  // namespace generate
