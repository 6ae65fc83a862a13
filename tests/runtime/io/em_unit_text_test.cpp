#include "runtime/io/em_unit_text.h"

#include <gtest/gtest.h>

#include "runtime/numeric/em_units.h"

namespace {

class EmUnitText : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEmUnitScales();
    SetFontUnitsScale(GetInternalUnitsPerEm());
  }
  void TearDown() override {
    ResetEmUnitScales();
    SetUserDecimalSeparator('.');
    RestoreDefaultNumberFormat();
  }
};

TEST_F(EmUnitText, FormatsWithTheUsersSeparator) {
  SetUserDecimalSeparator(',');
  EXPECT_EQ(FormatFixedG(0x18000), "1,5");
  EXPECT_EQ(FormatFixedG(0x20000), "2");
  SetUserDecimalSeparator('.');
  EXPECT_EQ(FormatFixedG(-0x8000), "-0.5");
}

TEST_F(EmUnitText, WidthsAndTrailingZerosAreTrimmed) {
  SetNumberFormat("%6.3f");
  EXPECT_EQ(FormatFixedG(0x4000), "0.25");
  EXPECT_EQ(FormatFixedG(0x30000), "3");
  RestoreDefaultNumberFormat();
  EXPECT_STREQ(NumberFormat(), "%g");
}

TEST_F(EmUnitText, ParsesIntoFontUnits) {
  SetUserDecimalSeparator(',');
  Fixed out = 77;
  EXPECT_TRUE(ParseInInternalUnits("1,5", out));
  EXPECT_EQ(out, 0x18000);
  out = 77;
  EXPECT_FALSE(ParseInInternalUnits("abc", out));
  EXPECT_EQ(out, 77);
  SetUserDecimalSeparator('.');
  SetInternalUnitsScale(0x3E80000);
  SetFontUnitsScale(0x8000000);  // 2048 font units, 1000 internal
  EXPECT_TRUE(ParseInInternalUnits("500", out));
  EXPECT_EQ(out, 1024 << 16);
  EXPECT_EQ(FormatInInternalUnits(2048 << 16), "1000");
}

TEST_F(EmUnitText, LeadingBlanksOnly) {
  std::string t = "  \t 1 ";
  TrimLeadingBlankChars(t);
  EXPECT_EQ(t, "\t 1 ");
}

}  // namespace
