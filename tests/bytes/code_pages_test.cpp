#include <gtest/gtest.h>

#include <string>

#include "bytes/code_pages.h"
#include "bytes/text_conversion.h"

namespace bytes {
namespace {

struct VendorByte {
  CodePage page;
  unsigned char byte;
  char16_t unicode;
};

// Bytes where the C library's charsets differ from the published vendor tables, and a few
// where they agree, so that a shifted or misgenerated table shows.
const VendorByte kVendorBytes[] = {
    {CodePage::kMacRoman, 0xC6, u'\u2206'}, {CodePage::kMacRoman, 0xF0, u'\uF8FF'},
    {CodePage::kMacRoman, 0xBD, u'\u03A9'}, {CodePage::kMacRoman, 0xDB, u'\u20AC'},
    {CodePage::kMacRoman, 0x80, u'\u00C4'}, {CodePage::kMacRoman, 0x41, u'A'},
    {CodePage::kCp875, 0x6A, u'|'},         {CodePage::kCp875, 0x74, u'\u00A0'},
    {CodePage::kCp875, 0xDD, u'\u0387'},    {CodePage::kCp875, 0xC1, u'A'},
    {CodePage::kCp1252, 0x80, u'\u20AC'},   {CodePage::kCp1252, 0x81, u'\u0081'},
    {CodePage::kCp1251, 0xC0, u'\u0410'},
};

TEST(CodePages, TablesFollowTheVendorTables) {
  for (const VendorByte& v : kVendorBytes) {
    SCOPED_TRACE(testing::Message() << "page " << static_cast<int>(v.page) << " byte " << int(v.byte));
    EXPECT_EQ(CodePageTable(v.page)[v.byte], v.unicode);
    const std::string one(1, static_cast<char>(v.byte));
    EXPECT_EQ(CodePageToUtf16(v.page, one), std::u16string(1, v.unicode));
    EXPECT_EQ(Utf16ToCodePage(v.page, std::u16string(1, v.unicode), std::nullopt), one);
  }
}

TEST(CodePages, CharactersThePageLacksBecomeTheMissingByteOrNothing) {
  const std::u16string text = u"a\u4E00b\U0001F600c";
  EXPECT_EQ(Utf16ToCodePage(CodePage::kMacRoman, text, '?'), "a?b?c");
  EXPECT_EQ(Utf16ToCodePage(CodePage::kMacRoman, text, std::nullopt), std::nullopt);
  EXPECT_EQ(Utf16ToCodePage(CodePage::kMacRoman, u"\xD800", '?'), "?");
}

TEST(CodePages, EncodingNumberOneIsTheMacRomanTable) {
  const struct {
    std::string mac, utf8;
  } cases[] = {
      {"\xC6", "\xE2\x88\x86"},        // INCREMENT, not GREEK CAPITAL DELTA
      {"\xF0", "\xEF\xA3\xBF"},        // the Apple logo
      {"caf\x8E", "caf\xC3\xA9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ConvertEncoding(c.mac, kEncodingMacRoman, kEncodingUtf8), c.utf8);
    EXPECT_EQ(ConvertEncoding(c.utf8, kEncodingUtf8, kEncodingMacRoman), c.mac);
  }
  // Through another code page: Windows Latin 1 e-acute to Mac Roman and back.
  EXPECT_EQ(ConvertEncoding("\xE9", kEncodingWindowsLatin1, kEncodingMacRoman), "\x8E");
  EXPECT_EQ(ConvertEncoding("\x8E", kEncodingMacRoman, kEncodingWindowsLatin1), "\xE9");
  EXPECT_EQ(ConvertEncoding("\xE4\xB8\x80", kEncodingUtf8, kEncodingMacRoman), std::nullopt);
}

}  // namespace
}  // namespace bytes
