/*
 * Checks the conversions between UTF-8, UTF-16 and Mac Roman, comparing the converted text
 * together with the lengths reported. The Mac Roman functions terminate their output but report a
 * length without the terminator. The size tests cover a separate convention, where a flag decides
 * whether the terminator is counted.
 */
#include "truetype/text_conversion.h"

#include <gtest/gtest.h>

#include <string>

namespace truetype {
namespace {

// The result is cut at the first zero byte, so callers check outLength separately. Input must
// convert to fewer than 64 bytes.
std::string ToMac(const std::string& utf8, int32_t* outLength) {
  char buffer[64] = {'x'};
  Utf8ToMacRoman(0, 0, utf8.c_str(), static_cast<int32_t>(utf8.size()), buffer, outLength);
  return buffer;
}

TEST(MacRoman, EmptyTextGivesOnlyTheTerminator) {
  int32_t n = -1;
  char buffer[4] = {'x', 'x', 'x', 'x'};
  Utf8ToMacRoman(0, 0, "", 0, buffer, &n);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(buffer[0], 0);
  MacRomanToUtf8(0, 0, "", 0, buffer, &n);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(buffer[0], 0);
}

TEST(MacRoman, ConvertsAccentsAndSymbolsBothWays) {
  struct Case {
    const char* utf8;
    const char* mac;
  } cases[] = {
      {"\xC3\xA9", "\x8E"},                       // é
      {"A\xE2\x80\xA0z", "A\xA0z"},               // dagger
      {"\xEF\xAC\x81", "\xDE"},                   // fi ligature
      {"\xE2\x82\xAC", "\xDB"},                   // euro sign
      {"\xEF\xA3\xBF", "\xF0"},                   // the private-use apple
      {"\xCB\x87", "\xFF"},                       // caron, the last byte
  };
  for (const Case& c : cases) {
    int32_t n = 0;
    EXPECT_EQ(ToMac(c.utf8, &n), c.mac) << c.utf8;
    EXPECT_EQ(n, static_cast<int32_t>(std::string(c.mac).size()));
    char back[32];
    MacRomanToUtf8(0, 0, c.mac, static_cast<int32_t>(std::string(c.mac).size()), back, &n);
    EXPECT_EQ(std::string(back), c.utf8);
  }
}

TEST(MacRoman, EveryByteSurvivesARoundTripThroughUnicode) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  // This can hold only if no two of the 255 byte values map to the same UTF-16 text.
  EXPECT_EQ(Utf16ToMacRoman(MacRomanToUtf16(all)), all);
}

TEST(MacRoman, MissingCharactersBecomeTheDefaultCharacter) {
  int32_t n = 0;
  // The literal is split because a hex escape would take the following b as another digit. Each
  // missing character gives one question mark, however many UTF-8 bytes it had (three and four
  // here).
  EXPECT_EQ(ToMac("a\xE4\xB8\x80" "b\xF0\x9F\x98\x80", &n), "a?b?");  // CJK and an emoji
  EXPECT_EQ(n, 4);
}

TEST(MacRoman, NullSourceDoesNothing) {
  int32_t n = 77;
  char buffer[2] = {'x', 'x'};
  Utf8ToMacRoman(0, 0, nullptr, 3, buffer, &n);
  EXPECT_EQ(n, 77);
  EXPECT_EQ(buffer[0], 'x');
  // Unlike the opposite direction, a null source still gets a terminator written here.
  MacRomanToUtf8(0, 0, nullptr, 3, buffer, &n);
  EXPECT_EQ(buffer[0], 0);
}

TEST(TextConversion, MalformedUtf8BecomesReplacementCharacters) {
  EXPECT_EQ(Utf8ToUtf16("a\xC3"), u"a\xFFFD");
  EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), u"\xFFFD\xFFFD");          // overlong
  EXPECT_EQ(Utf8ToUtf16("\xED\xA0\x80"), u"\xFFFD\xFFFD\xFFFD");  // encoded surrogate
  EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80"), u"\xD83D\xDE00");
  EXPECT_EQ(Utf16ToUtf8(u"\xD83D"), "\xEF\xBF\xBD");
}

TEST(TextConversion, SizeQueriesAndTruncation) {
  // A null destination asks for the size: two characters plus, with the last argument 1, the
  // terminator.
  EXPECT_EQ(MultiByteToUnicode(nullptr, "h\xC3\xA9", 0, 1), 3);
  char16_t wide[2];
  // Room for two units holds one letter and the terminator, and both are counted.
  EXPECT_EQ(MultiByteToUnicode(wide, "abc", 2, 1), 2);
  EXPECT_EQ(wide[0], u'a');
  EXPECT_EQ(wide[1], 0);
  EXPECT_EQ(UnicodeToMultiByte(nullptr, u"\u00E9", 0, 1), 3);
  EXPECT_EQ(UnicodeToMultiByte(nullptr, u"\u00E9", 0, 0), 2);
  EXPECT_EQ(Utf8SequenceLength(0xF3), 4);
  EXPECT_EQ(Utf8SequenceLength(0xE0), 3);
  EXPECT_EQ(Utf8SequenceLength(0xC5), 2);
  EXPECT_EQ(Utf8SequenceLength(0x80), 1);
  EXPECT_EQ(WideLength(nullptr), 0);
  EXPECT_EQ(ByteLength("abc"), 3);
}

}  // namespace
}  // namespace truetype
