// The text form of dialog numbers: readers, writers, the live filters of number fields, and
// the name helpers.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "bytes/text_conversion.h"
#include "ui/framework/dialogs/number_fields.h"

namespace ui::framework {
namespace {

// Empty text and a lone minus sign read as 0, and a number too large for 32 bits stops at
// 2147483647. A plus sign, a point, an inner space or a trailing minus makes the text invalid.
TEST(DialogNumberTextTest, DecimalIntegersReadAsTheFieldsTakeThem) {
  struct Case {
    const char* text;
    std::optional<int32_t> value;  // nullopt: invalid
  } cases[] = {
      {"-12", -12}, {"99999999999", 2147483647}, {"", 0}, {"-", 0}, {"0", 0},
      {"1 2", std::nullopt}, {"+5", std::nullopt}, {"1.5", std::nullopt}, {"5-", std::nullopt},
  };
  for (const Case& c : cases) {
    // 777 is a marker: when the text is refused, the reader must leave the caller's value as it
    // was.
    int32_t value = 777;
    EXPECT_EQ(ParseDecimalLong(c.text, &value), c.value.has_value()) << c.text;
    EXPECT_EQ(value, c.value.value_or(777)) << c.text;
  }
}

// Leading zeros do not count towards the limit of eight digits, so the 15 digits of
// "000000012345678" still fit. Empty text reads as -1, the same value as "FFFFFFFF", whereas a
// lone "x" reads as 0.
TEST(DialogNumberTextTest, HexadecimalReadsAndRefusesDigitsBeyond32Bits) {
  struct Case {
    const char* text;
    std::optional<int32_t> value;
  } cases[] = {
      {"0x1F", 31}, {"1f", 31}, {"001F", 31}, {"0", 0}, {"", -1}, {"FFFFFFFF", -1},
      {"000000012345678", 0x12345678}, {"G", std::nullopt}, {"x", 0}, {"1 2", std::nullopt},
      {"123456789", std::nullopt},  // nine significant digits would lose the top one
  };
  for (const Case& c : cases) {
    int32_t value = 777;
    EXPECT_EQ(ParseHex(c.text, &value), c.value.has_value()) << c.text;
    EXPECT_EQ(value, c.value.value_or(777)) << c.text;
  }
}

TEST(DialogNumberTextTest, FixedReadsClampAndWritesTrimmed) {
  Fixed v = 0;
  EXPECT_TRUE(ParseFixedText("-", &v));
  EXPECT_EQ(v, 0);
  // A comma is taken as the decimal point, and 1.5 * 65536 is 0x18000.
  EXPECT_TRUE(ParseFixedText("1,5", &v));
  EXPECT_EQ(v, 0x18000);
  // 40000 is beyond the Fixed range, which ends just below 32768, so the largest value is stored
  // and the text still counts as valid.
  EXPECT_TRUE(ParseFixedText("40000", &v));
  EXPECT_EQ(v, 0x7FFFFFFF);
  EXPECT_FALSE(ParseFixedText("1.2.3", &v));
  EXPECT_EQ(FixedText(0x18000), "1.5");
  EXPECT_EQ(FixedText(0x20000), "2");
  EXPECT_EQ(FixedText(7), "0");  // 0.0001
  EXPECT_EQ(FixedText(0x10000 / 3), "0.333");
  EXPECT_EQ(HexText(65), "0041");
  // The writer mirrors the reader here: -1 becomes empty text, and empty text reads back as -1.
  EXPECT_EQ(HexText(-1), "");
  EXPECT_EQ(LongText(-12), "-12");
}

// Each row gives the text and caret after a keystroke, then what the filter must leave. In
// "12.577%" the third decimal goes and the caret moves from 6 to 5. In "-4-2 pt" the second minus
// goes, and the caret, which stood behind the suffix, is drawn back to 3, right before it.
TEST(DialogNumberTextTest, FiltersRefuseWhatTheirKindCannotHold) {
  struct Case {
    NumberFilterKind kind;
    const char* typed;
    int caret;  // selection start in the typed text
    const char* suffix;
    bool negative;
    int decimals;
    const char* shown;
    int shownCaret;
  } cases[] = {
      // A letter typed before the suffix is dropped and the caret stays before the suffix.
      {NumberFilterKind::kDecimal, "12.5a%", 5, "%", false, 2, "12.5%", 4},
      {NumberFilterKind::kDecimal, "12.57%", 5, "%", false, 2, "12.57%", 5},
      {NumberFilterKind::kDecimal, "12.577%", 6, "%", false, 2, "12.57%", 5},
      // No decimals: the point and everything after it go.
      {NumberFilterKind::kDecimal, "12.75", 5, "", false, 0, "12", 2},
      {NumberFilterKind::kDecimal, "1.2.3", 5, "", false, 2, "1.23", 4},
      {NumberFilterKind::kDecimal, "-3.5", 4, "", true, 1, "-3.5", 4},
      {NumberFilterKind::kDecimal, "-3.5", 4, "", false, 1, "3.5", 3},
      {NumberFilterKind::kDecimal, "7-", 2, " pt", true, 2, "7 pt", 1},
      {NumberFilterKind::kHex, "0x1Fg", 5, "", false, 0, "01F", 3},
      {NumberFilterKind::kInteger, "-4-2 pt", 7, " pt", true, 0, "-42 pt", 3},
      {NumberFilterKind::kInteger, "a", 1, "", false, 0, "", 0},
  };
  for (const Case& c : cases) {
    const FilteredNumber out = FilterNumberText(c.kind, bytes::Utf8ToWide(c.typed), c.caret,
                                                bytes::Utf8ToWide(c.suffix), c.negative, c.decimals);
    EXPECT_EQ(bytes::WideToUtf8(out.text), c.shown) << c.typed;
    EXPECT_EQ(out.caret, c.shownCaret) << c.typed;
  }
}

// The first letter is made a capital, spaces and the punctuation shown are dropped, and hyphens
// and digits stay.
TEST(DialogNumberTextTest, NameTokensAndTrimming) {
  struct Case {
    const char* name;
    const char* token;
    bool nonEmpty;
  } cases[] = {{"bold italic", "Bolditalic", true},
               {"semi-bold (2)", "Semi-bold2", true},
               {" .,;!? ", "", false},
               {"\xC3\xA9t\xC3\xA9", "T", true}};  // bytes above "z" go
  for (const Case& c : cases) {
    std::string text = c.name;
    // The name is rewritten in place, and the answer tells whether anything is left of it.
    EXPECT_EQ(MakeNameToken(text), c.nonEmpty) << c.name;
    EXPECT_EQ(text, c.token) << c.name;
  }
  std::string padded = "  Regular  ";
  TrimSpaces(padded);
  EXPECT_EQ(padded, "Regular");
}

}  // namespace
}  // namespace ui::framework
