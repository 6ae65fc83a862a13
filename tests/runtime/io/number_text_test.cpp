/*
 * Checks the conversions between decimal text and Fixed numbers, which carry sixteen fraction
 * bits: 1.5 is 1.5 * 65536, or 0x18000. One table drives the parser with texts, expected values
 * and result codes; the rest covers the formatters.
 */
#include "runtime/io/number_text.h"

#include <gtest/gtest.h>

namespace {

TEST(TextToFixed, ParsesTheDialogGrammar) {
  struct Case {
    std::string text;
    Fixed value;
    int16_t code;
  };
  // Code 1 means too large and 2 too small, both with a clamped value; 3 means malformed, with
  // value 0. A blank between digits is skipped, so "1 2" is 12, or 0xC0000.
  for (const Case& c : {
           Case{"1.5", 0x18000, 0},
           Case{"  -2", -0x20000, 0},
           Case{"1,25", 0x14000, 0},
           Case{"1 2", 0xC0000, 0},
           Case{"32767", 0x7FFF0000, 0},
           Case{"32768", 0x7FFFFFFF, 1},
           Case{"-40000", static_cast<Fixed>(0x80000001), 2},
           Case{"1-2", 0, 3},
           Case{"", 0, 0},
           Case{"0.1234567", 0x1F9B, 0},
           Case{"abc", 0, 3},
           Case{"+3", 0x30000, 0},
           Case{"1.2.3", 0, 3},
           Case{"1.5,2", 0x18000, 0},
           Case{"-0.5", -0x8000, 0},
           Case{std::string(1000, '1'), 0x7FFFFFFF, 1},
       }) {
    // Starts at a value no row expects, so a parser that left the result unset would be noticed.
    Fixed out = 12345;
    EXPECT_EQ(TextToFixed(c.text, out), c.code) << '"' << c.text.substr(0, 20) << '"';
    EXPECT_EQ(out, c.value) << '"' << c.text.substr(0, 20) << '"';
  }
}

TEST(NumberTexts, FormattersTrimZeros) {
  EXPECT_EQ(FixedToText3(0x18000), "1.5");
  EXPECT_EQ(FixedToText3(0x20000), "2");
  EXPECT_EQ(FixedToText3(DoubleToFixed(0.0004)), "0");
  EXPECT_EQ(FixedToText2(0x8000), "0.5");
  EXPECT_EQ(FixedToText2(-0x18000), "-1.5");
  EXPECT_EQ(FormatDouble6(1.0), "1");
  EXPECT_EQ(FormatDouble6(0.125), "0.125");
  EXPECT_EQ(FormatShortDecimal(-5), "-5");
  EXPECT_EQ(FormatLongDecimal(100000), "100000");

  std::string t = "2.500";
  TrimTrailingZeros(t);
  EXPECT_EQ(t, "2.5");
  t = "3.000";
  TrimTrailingZeros(t);
  EXPECT_EQ(t, "3");
  t = "100";  // no decimal point: the zeros are digits
  TrimTrailingZeros(t);
  EXPECT_EQ(t, "100");
}

}  // namespace
