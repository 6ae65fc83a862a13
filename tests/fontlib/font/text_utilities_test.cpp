/*
 * Checks the text helpers that font reading and writing rely on: line separators, name filtering,
 * character ranges, number parsing, byte order and the T1ESTREAM writer. Most tests are plain
 * input and output pairs. The stream test is sequential, since one stream object goes through
 * hexadecimal, redirected and encrypted output in turn.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "fontlib/font/text_utilities.h"

namespace fontlib {
namespace {

TEST(LineSeparators, Detection) {
  struct Case {
    const char* text;
    const char* separator;
  } cases[] = {{"x\r\ny\r\n\r\nz", "\r\n"}, {"x\ny\r\nz", "\n"}, {"", ""}, {"plain", ""},
               {"\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n", ""}, {"a\rb", "\r"}};
  for (const Case& c : cases) EXPECT_EQ(FindLineSeparator(c.text).Detect(), c.separator) << c.text;
  EXPECT_EQ(FindLineSeparator("ab\r\ncd\ne").Detect(1), "");  // only the first 2 characters
  // The argument is the last index examined: 0 to 3 covers "ab" and the whole CR LF.
  EXPECT_EQ(FindLineSeparator("ab\r\ncd\ne").Detect(3), "\r\n");
}

TEST(LineSeparators, Conversion) {
  std::string out;
  EXPECT_FALSE(ConvertLineSeparators("no ends", "\n", &out));
  // One CR LF and one lone LF make LF the separator. The CR that remains is dropped rather than
  // copied.
  ASSERT_TRUE(ConvertLineSeparators("a\r\nb\nc", "|", &out));  // separator LF
  EXPECT_EQ(out, "a|b|c");
  ASSERT_TRUE(ConvertLineSeparators("a\n\rb\nc", "|", &out));
  EXPECT_EQ(out, "a|b|c");
  // Here the two adjacent LFs between b and c produce a single "#".
  ASSERT_TRUE(ConvertLineSeparators("a\r\nb\n\nc\r\n", "#", &out));  // separator CR LF
  EXPECT_EQ(out, "a#b#c#");
}

TEST(Names, PostScriptFilterAndRanges) {
  std::string strict = "My Font_Name[1]";
  FilterPostScriptName(&strict, 1);
  EXPECT_EQ(strict, "MyFontName1");
  // Mode 0 keeps the underscore, the brackets and 0x7F, which mode 1 would narrow further; the
  // space and the byte 0x80 still go.
  std::string loose = "My Font_Name[1]\x7F\x80";
  FilterPostScriptName(&loose, 0);
  EXPECT_EQ(loose, "MyFont_Name[1]\x7F");
  EXPECT_EQ(ExpandCharacterRanges("(A-C x)"), "ABCx");
  // The space and the quote inside the range are skipped, giving a to c, and the backslash makes
  // the second hyphen a literal character.
  EXPECT_EQ(ExpandCharacterRanges("a- 'c\\-z"), "abc-z");
  EXPECT_EQ(ExpandCharacterRanges("-\xFF").size(), 255u);  // from 1 up to 255
  EXPECT_EQ(ExpandCharacterRanges("ab)cd"), "ab");
  EXPECT_EQ(ExpandCharacterRanges("x'"), "x");
  // The limit of 5 counts input characters, line ends included, so c is not reached.
  EXPECT_EQ(CopyWithoutLineEnds("a\r\nb\nc", 5), "ab");
  EXPECT_EQ(SaturatingAtoi("99999999999"), INT32_MAX);
  EXPECT_EQ(SaturatingAtoi(" -7x"), -7);
}

TEST(Wide, BigEndianCopies) {
  const char16_t source[] = {0x0041, 0x20AC, 0, 0x1234};
  // Filled with 9 so that the zero expected in the last element must have been written by the
  // copy.
  char16_t big[4] = {9, 9, 9, 9};
  CopyToBigEndian16(big, source, 4);
  // As a little-endian machine reads it: the bytes 00 41 form 0x4100.
  EXPECT_EQ(big[0], 0x4100);
  EXPECT_EQ(big[1], 0xAC20);
  EXPECT_EQ(big[3], 0);  // zero after the end
  char16_t back[4];
  CopyFromBigEndian16(back, big, 4);
  EXPECT_EQ(back[1], 0x20AC);
  EXPECT_EQ(WideLength(source), 2u);
}

TEST(Eexec, StreamWritesHexLinesOf36Bytes) {
  std::ostringstream out, side;
  T1ESTREAM stream(&out, &side);
  stream.hexadecimal = true;
  std::vector<uint8_t> bytes(40, 0xAB);
  stream.Write(bytes.data(), bytes.size());
  std::string text = out.str();
  // 40 bytes make 80 digits, with one return after the first 36 bytes, at index 72. The unfinished
  // second line gets none.
  EXPECT_EQ(text.size(), 40u * 2 + 1);
  EXPECT_EQ(text[72], '\r');
  EXPECT_EQ(text.substr(0, 4), "abab");
  stream.redirection = 1;
  stream.WriteReturn(1);
  EXPECT_EQ(side.str(), "\r");
  stream.redirection = 0;
  stream.hexadecimal = false;
  stream.encrypting = true;
  // Set before the first encrypted write, because each byte written changes the key for the next
  // one.
  stream.r = sfnt::kEexecKey;
  // The start of an eexec section, four zero lead bytes and "/Private", in two writes: the
  // key carries over from one to the next.
  const std::string before = out.str();
  const uint8_t lead[4] = {0, 0, 0, 0};
  stream.Write(lead, sizeof lead);
  stream.Write(reinterpret_cast<const uint8_t*>("/Private"), 8);
  const std::string written = out.str().substr(before.size());
  EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()),
            (std::vector<uint8_t>{0xd9, 0xd6, 0x6f, 0x63, 0x70, 0xfd, 0xd1, 0x3b, 0xa1, 0x19, 0x2f, 0x7f}));
}

}  // namespace
}  // namespace fontlib
