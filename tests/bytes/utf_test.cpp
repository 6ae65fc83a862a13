/*
 * Text goes between UTF-8, UTF-16 and UTF-32 and must come back unchanged when it is well formed.
 * Damaged input is not refused by the conversions: U+FFFD takes the place of what cannot be
 * decoded, and the separate validity checks tell whether anything was wrong.
 */
#include <gtest/gtest.h>

#include <string>

#include "bytes/utf.h"

namespace {

TEST(Utf, RoundTripsEveryPlane) {
  // Characters of 1, 2, 3, 4 and 1 bytes in UTF-8; U+1F600 is a surrogate pair in UTF-16.
  const std::u16string text = u"A\u00E9\u20AC\U0001F600z";
  const std::string utf8 = bytes::Utf16ToUtf8(text);
  EXPECT_EQ(utf8, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z");
  EXPECT_EQ(bytes::Utf8ToUtf16(utf8), text);
  EXPECT_EQ(bytes::Utf8ToUtf32(utf8), U"A\u00E9\u20AC\U0001F600z");
  EXPECT_TRUE(bytes::IsValidUtf8(utf8));
  EXPECT_TRUE(bytes::IsValidUtf16(text));
}

TEST(Utf, DamagedUtf8BecomesOneReplacementPerByte) {
  struct Case {
    std::string in;
    std::u16string out;
  };
  const Case cases[] = {
      {"\x80", u"\uFFFD"},                          // stray continuation
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                // overlong
      {"\xE2\x82", u"\uFFFD\uFFFD"},                // truncated at the end
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},      // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"a\xE2(b", u"a\uFFFD(b"},                    // broken sequence keeps what follows
      {"\xEF\xBF\xBD", u"\uFFFD"},                  // a real U+FFFD
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bytes::Utf8ToUtf16(c.in), c.out) << c.in;
  }
  // Both inputs convert to U+FFFD, so only the validity check tells damage from a real one.
  EXPECT_FALSE(bytes::IsValidUtf8("\xC0\xAF"));
  EXPECT_TRUE(bytes::IsValidUtf8("\xEF\xBF\xBD"));
}

TEST(Utf, UnpairedSurrogatesBecomeReplacements) {
  const std::u16string lone = {u'a', char16_t(0xD800), u'b', char16_t(0xDC00)};
  // The literal is split because "\xBDb" would be read as one long hex escape.
  EXPECT_EQ(bytes::Utf16ToUtf8(lone), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
  EXPECT_FALSE(bytes::IsValidUtf16(lone));
  std::string out;
  bytes::AppendUtf8(out, 0x110000);
  EXPECT_EQ(out, "\xEF\xBF\xBD");
}

TEST(Utf, TruncationNeverSplitsACharacter) {
  const std::string text = "ab\xE2\x82\xAC" "c";  // a b € c
  struct Case {
    std::size_t max, expected;
  };
  // The euro sign fills bytes 2 to 4, so limits 3 and 4 fall back to 2, and 5 takes it whole.
  // Limit 9 gives the text's full 6 bytes.
  for (const Case c : {Case{0, 0}, Case{2, 2}, Case{3, 2}, Case{4, 2}, Case{5, 5}, Case{9, 6}}) {
    EXPECT_EQ(bytes::Utf8PrefixLength(text, c.max), c.expected) << c.max;
  }
  std::string cut = text;
  bytes::TruncateUtf8(cut, 4);
  EXPECT_EQ(cut, "ab");
}

}  // namespace
