// The "Print Sample" settings record and what the print job reads from it.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "generate/print_job_state.h"
#include "generate/print_settings.h"

namespace generate {
namespace {

TEST(PrintSettingsRecord, FieldsAtTheirPlacesAndTheTextCutWhole) {
  std::array<uint8_t, kPrintSettingsSize> bytes{};
  WritePrintSettings(PrintSettings{}, bytes);
  const uint16_t size = 36, format = 31;
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(std::memcmp(&bytes[2], &size, 2), 0);
  EXPECT_EQ(std::memcmp(&bytes[6], &format, 2), 0);
  EXPECT_EQ(bytes[16], 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[17])), "The quick brown fox jumps over the lazy dog.");

  PrintSettings s;
  s.kind = kPrintKerning;
  s.kern_font = 39;
  s.show_undefined = 0;
  // 253 ASCII bytes and a two-byte character: the character would end past byte 254.
  s.text = std::string(253, 'a') + "\xc3\xa9" + "tail";
  WritePrintSettings(s, bytes);
  const PrintSettings back = ReadPrintSettings(bytes);
  EXPECT_EQ(back.kind, kPrintKerning);
  EXPECT_EQ(back.kern_font, 39);
  EXPECT_EQ(back.show_undefined, 0);
  EXPECT_EQ(back.text, std::string(253, 'a'));
  EXPECT_EQ(bytes[kPrintSettingsSize - 1], 0);
}

TEST(PrintSettingsRecord, RadioItemsTranslatedAndPostScriptKinds) {
  PrintSettings s;
  const struct {
    uint16_t format;
    int radix;
  } radixes[] = {{31, 10}, {32, 8}, {33, 16}};
  for (const auto& r : radixes) {
    s.key_format = r.format;
    EXPECT_EQ(PrintKeyRadix(s), r.radix);
  }
  const struct {
    uint16_t kind, mode;
    bool postscript;
  } kinds[] = {{kPrintSampleText, 42, false}, {kPrintSampleFile, 42, false}, {kPrintPSFile, 44, true},
               {kPrintKeyMap, 48, true},      {kPrintKerning, 42, false},    {kPrintGlyphs, 42, true},
               {kPrintGlyphs, 46, false}};
  for (const auto& k : kinds) {
    s.kind = k.kind;
    s.glyph_mode = k.mode;
    EXPECT_EQ(PrintWantsPostScript(s), k.postscript) << k.kind << " " << k.mode;
  }
  s.glyph_mode = 48;
  EXPECT_EQ(PrintGlyphPageMode(s), 3);
  EXPECT_STREQ(PrintKindTitleKey(kPrintGlyphs), "Character");
  EXPECT_STREQ(PrintKindTitleKey(7), "");
}

TEST(PrintKeyText, OneByteBelow256AndNothingAbove) {
  SetRecodePrintCodes(false);
  EXPECT_EQ(KeyTextOfPrintCode('A'), "A");
  EXPECT_EQ(KeyTextOfPrintCode(255), "\xff");
  EXPECT_EQ(KeyTextOfPrintCode(256), "");
}

}  // namespace
}  // namespace generate
