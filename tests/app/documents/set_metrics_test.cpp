// The arithmetic of Set metrics: a glyph's metric, the amount added in units or percent, the
// change that carries a new metric, and the checking of typed reference values.
#include "app/documents/set_metrics.h"

#include <gtest/gtest.h>

#include "runtime/numeric/em_units.h"

namespace app::documents {
namespace {

constexpr Fixed Units(int32_t units) { return units * 65536; }

TEST(SetMetricsArithmetic, DefaultsChooseTheSelectionAndTheLeftSidebearingSetEqualToALetter) {
  const SetMetricsSettings s;
  EXPECT_EQ(s.metric, SetMetric::kLeft);
  EXPECT_EQ(s.how, SetMetricsHow::kEqual);
  EXPECT_EQ(s.source, SetMetricsSource::kLetter);
  EXPECT_EQ(s.sign, kPopupFirst);
  EXPECT_EQ(s.equal_units, kPopupFirst);
  for (int g = 0; g < kGroupCount; ++g) EXPECT_EQ(s.groups[g] != 0, g == kGroupSelected) << g;
  EXPECT_EQ(kPunctuationCodes.size(), 17u);
  EXPECT_EQ(kAccentCodes.size(), 58u);
}

TEST(SetMetricsArithmetic, AmountsAndTheChangesTheyMake) {
  ResetEmUnitScales();
  EmUnitScope same(Units(1000), Units(1000));
  // A glyph with bounds 100..600 in an advance of 700: left 100, right 100, width 700.
  const GlyphSpacing glyph{Rect{Units(100), 0, Units(600), Units(700)}, Units(700)};
  struct Case {
    const char* name;
    SetMetric metric;
    SetMetricsHow how;
    int16_t sign_or_direction, units;
    int32_t amount, start;
    int32_t shift, advance;
    bool changed;
  };
  const Case cases[] = {
      {"relative +10 % of left 100", SetMetric::kLeft, SetMetricsHow::kRelative, 1, 2, 10, 100, 10, 710, true},
      {"decrease left by 30 units", SetMetric::kLeft, SetMetricsHow::kRelative, 2, 1, 30, 100, -30, 670, true},
      {"equal to 80 minus 20 units", SetMetric::kLeft, SetMetricsHow::kEqual, 2, 1, 20, 80, -40, 660, true},
      {"equal to the own left", SetMetric::kLeft, SetMetricsHow::kEqual, 1, 1, 0, 100, 0, 700, false},
      {"right equal to 50", SetMetric::kRight, SetMetricsHow::kEqual, 1, 1, 0, 50, 0, 650, true},
      {"right increased by 50 %", SetMetric::kRight, SetMetricsHow::kRelative, 1, 2, 50, 100, 0, 750, true},
      {"width equal to 600 + 10 %", SetMetric::kWidth, SetMetricsHow::kEqual, 1, 2, 10, 600, 0, 660, true},
      {"width decreased by 100 %", SetMetric::kWidth, SetMetricsHow::kRelative, 2, 2, 100, 700, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetMetricsSettings s;
    s.metric = c.metric;
    s.how = c.how;
    s.sign = s.direction = c.sign_or_direction;
    s.equal_units = s.relative_units = c.units;
    s.equal_amount = s.relative_amount = Units(c.amount);
    const SpacingChange change = ChangeForMetric(c.metric, glyph, AdjustedMetric(s, Units(c.start)));
    EXPECT_EQ(change.shift, Units(c.shift));
    EXPECT_EQ(change.advance, Units(c.advance));
    EXPECT_EQ(change.changed, c.changed);
  }
  EXPECT_EQ(SpacingMetric(SetMetric::kRight, glyph), Units(100));
}

TEST(SetMetricsArithmetic, TypedValuesAreCheckedAgainstTheFontsEm) {
  struct Case {
    const char* text;
    Fixed limit;
    TypedValue answer;
    Fixed value;
    const char* rewritten;
  };
  const Case cases[] = {
      {"5000", Units(1000), TypedValue::kSubstituted, Units(1000), "1000"},
      {"-5000", Units(1000), TypedValue::kSubstituted, Units(-1000), "-1000"},
      {"1500", Units(2048), TypedValue::kAccepted, Units(1500), ""},
      {"12.5", Units(1000), TypedValue::kAccepted, Units(12) + 32768, ""},
      {"12,5", Units(1000), TypedValue::kAccepted, Units(12) + 32768, ""},
      {"wide", Units(1000), TypedValue::kBad, 0, ""},
      {"99999999", Units(1000), TypedValue::kSubstituted, Units(1000), "1000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Fixed value = 0;
    std::string rewritten;
    EXPECT_EQ(CheckTypedValue(c.text, c.limit, &value, &rewritten), c.answer);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(rewritten, c.rewritten);
  }
}

}  // namespace
}  // namespace app::documents
