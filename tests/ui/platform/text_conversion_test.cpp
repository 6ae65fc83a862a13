/*
 * Checks conversion between UTF-8, UTF-16 and the numbered legacy encodings, first as whole
 * strings, then into fixed buffers, and last for file contents whose encoding is judged from their
 * bytes. Failure is a return value throughout, and the tests pin down which inputs are cut,
 * refused or read as Windows Latin 1 instead.
 */
#include "ui/platform/services/text_conversion.h"

#include <gtest/gtest.h>

namespace ui::platform {
namespace {

TEST(CodePages, EachEncodingRoundTripsItsOwnScript) {
  struct Case {
    int encoding;
    int codePage;
    const char* utf8;
    std::string encoded;
  };
  // The first literal is split before its final e because a hexadecimal escape would otherwise
  // swallow that letter as another digit.
  const Case cases[] = {
      {0, 65001, "Grüße", "Gr\xC3\xBC\xC3\x9F" "e"},
      {1, 10000, "Café ƒ", "Caf\x8E \xC4"},
      {2, 1252, "Café €", "Caf\xE9 \x80"},
      {3, 932, "日本", "\x93\xFA\x96\x7B"},
      {4, 950, "中文", "\xA4\xA4\xA4\xE5"},
      {5, 936, "中文", "\xD6\xD0\xCE\xC4"},
      {6, 949, "한국", "\xC7\xD1\xB1\xB9"},
      {7, 1256, "عربي", "\xDA\xD1\xC8\xED"},
      {8, 1255, "עברית", "\xF2\xE1\xF8\xE9\xFA"},
      {9, 1253, "Ελλάδα", "\xC5\xEB\xEB\xDC\xE4\xE1"},
      {10, 1251, "Кириллица", "\xCA\xE8\xF0\xE8\xEB\xEB\xE8\xF6\xE0"},
      {11, 874, "ไทย", "\xE4\xB7\xC2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CodePageOfEncoding(c.encoding), c.codePage);
    EXPECT_EQ(ConvertEncoding(c.utf8, kEncodingUtf8, c.encoding), c.encoded) << c.codePage;
    EXPECT_EQ(ConvertEncoding(c.encoded, c.encoding, kEncodingUtf8), c.utf8) << c.codePage;
  }
  // Encodings run from 0 to 11; a number outside that range has code page 0.
  EXPECT_EQ(CodePageOfEncoding(12), 0);
  EXPECT_EQ(CodePageOfEncoding(-1), 0);
}

TEST(CodePages, ConvertCodePageIntoBuffers) {
  char out[8];
  EXPECT_TRUE(ConvertCodePage("abcdefghij", out, sizeof out, 2, 2));
  EXPECT_STREQ(out, "abcdefg");  // equal encodings: cut to fit, still terminated
  // The text takes 7 bytes, and a size of 7 leaves room for 6 beside the terminator. Cutting there
  // would split the two-byte é, so it is dropped whole.
  EXPECT_TRUE(ConvertCodePage("aaaaaé", out, 7, 0, 0));
  EXPECT_STREQ(out, "aaaaa");    // never half a character
  EXPECT_TRUE(ConvertCodePage("Café", out, sizeof out, 0, 2));
  EXPECT_STREQ(out, "Caf\xE9");
  // Unlike the copy between equal encodings, a real conversion that is too long fails instead of
  // being cut.
  EXPECT_FALSE(ConvertCodePage("Cafés du monde", out, sizeof out, 0, 2));  // does not fit
  EXPECT_FALSE(ConvertCodePage("日本", out, sizeof out, 0, 2));            // not in Latin 1
  EXPECT_FALSE(ConvertCodePage("x", out, sizeof out, 0, 12));
  EXPECT_FALSE(ConvertCodePage(nullptr, out, sizeof out, 0, 2));
  EXPECT_FALSE(ConvertCodePage("x", out, 0, 0, 2));
  EXPECT_FALSE(ConvertEncoding("\xFF", 0, 2));                             // not UTF-8
  EXPECT_EQ(MacRomanToUtf8("\xA5"), "•");
  EXPECT_EQ(WindowsLatin1ToUtf8("\xFC"), "ü");
  EXPECT_EQ(Utf8ToWindowsLatin1("ü"), "\xFC");
}

TEST(TextConversion, Utf8AndUtf16) {
  std::u16string wide;
  EXPECT_TRUE(Utf8ToWide("A€𝄞", wide));
  EXPECT_EQ(wide, u"A€𝄞");
  EXPECT_TRUE(Utf8ToWide("Caf\xE9", wide));  // not UTF-8: read as Windows Latin 1
  EXPECT_EQ(wide, u"Café");
  std::string narrow;
  EXPECT_TRUE(WideToUtf8(u"A€𝄞", narrow));
  EXPECT_EQ(narrow, "A€𝄞");
  // A high surrogate without its partner has no UTF-8 form.
  EXPECT_FALSE(WideToUtf8(std::u16string(1, char16_t(0xD800)), narrow));
  // One unit for A, two for the surrogate pair and one for the terminating zero make 4.
  EXPECT_EQ(Utf8WideLength("A𝄞"), 4u);
  EXPECT_TRUE(IsValidUtf8(""));
  // An overlong form of the zero character, which strict UTF-8 forbids.
  EXPECT_FALSE(IsValidUtf8("\xC0\x80"));
  EXPECT_EQ(StringPointersEqual("a", "a"), 1);
  EXPECT_EQ(StringPointersEqual("a", "b"), 0);
}

TEST(TextConversion, TextFilesByTheirFirstBytes) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool ok;
    std::string utf8;
  };
  // A mark decides first, then valid UTF-8, then Windows Latin 1. Two bytes of the three-byte
  // UTF-8 mark are no mark and no valid UTF-8, so they come out as "ï»". Byte 0x81 has no
  // character in Windows Latin 1 either: the call fails and hands the bytes back unchanged.
  const Case cases[] = {
      {"UTF-8 mark", {0xEF, 0xBB, 0xBF, 'h', 0xC3, 0xA9}, true, "hé"},
      {"UTF-16 big-endian", {0xFE, 0xFF, 0, 'h', 0, 0xE9}, true, "hé"},
      {"UTF-16 little-endian", {0xFF, 0xFE, 'h', 0, 0xE9, 0}, true, "hé"},
      {"odd UTF-16 length", {0xFE, 0xFF, 0, 'h', 0}, true, "h"},
      {"mark alone", {0xFF, 0xFE}, true, ""},
      {"short input", {0xEF, 0xBB}, true, "ï»"},
      {"Latin 1", {'h', 0xE9}, true, "hé"},
      {"UTF-8", {'h', 0xC3, 0xA9}, true, "hé"},
      {"neither", {'h', 0x81}, false, "h\x81"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(TextToUtf8(c.bytes, out), c.ok) << c.name;
    EXPECT_EQ(out, c.utf8) << c.name;
  }
}

}  // namespace
}  // namespace ui::platform
