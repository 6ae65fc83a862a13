/*
 * Checks how autotrace settings become curve-fit limits and how they are stored. Tests that need
 * limits decode a fresh record from fixed bytes, let ApplyAutotraceOptions or ScaleFitParams
 * change it in place, then compare single fields. The custom levels live in state shared between
 * calls, so the test that changes them resets it before and after.
 */
#include "model/paths/autotrace_options.h"

#include <gtest/gtest.h>

#include "model/paths/fit_params_record.h"

namespace autotrace_options_test {

// The built-in record of the autotrace road.
CurveFitParams BuiltIn() {
  // The leading values are 16 bits wide, low byte first: 75, 0 is the corner angle 75. The scaling
  // test rests on these numbers, such as the error of 2 and the tangent reach of 6.
  const std::vector<uint8_t> stored = {2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 6, 0, 5, 0, 75, 0, 2, 0,
                                       0xE8, 3, 12, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0};
  return *ReadCurveFitParams(stored);
}

TEST(AutotraceOptions, LevelsMapOntoTheirRanges) {
  struct Case { int lo; int hi; int level; int value; };
  // The values follow lo + (hi - lo) × (level - 1) / 9: level 6 of 9..36 is 9 + 27 × 5 / 9 = 24. A
  // fraction is dropped in 0..11 at level 3, where 2.44 gives 2.
  for (const Case& c : {Case{9, 36, 1, 9}, Case{9, 36, 10, 36}, Case{9, 36, 6, 24}, Case{0, 45, 1, 0},
                        Case{9, 54, 4, 24}, Case{0, 11, 3, 2}, Case{39, 75, 3, 47}, Case{39, 75, 10, 75}}) {
    EXPECT_EQ(MapAutotraceLevel(c.lo, c.hi, c.level), c.value) << c.lo << ".." << c.hi << " @" << c.level;
  }
}

TEST(AutotraceOptions, EasyModeSetsErrorMergeAndCornerFromTheCurveFit) {
  struct Case { int level; int error; uint8_t extrema; uint8_t tight; };
  // A closer fit means a smaller error, so the level runs backwards through 9..36: 5 acts as 11 -
  // 5 = 6, which maps to 24.
  for (const Case& c : {Case{1, 36, 0, 0}, Case{10, 9, 1, 1}, Case{5, 24, 1, 0}}) {
    CurveFitParams p = BuiltIn();
    AutotraceOptions o;
    o.mode = kAutotraceEasy;
    o.curveFit = static_cast<int16_t>(c.level);
    ApplyAutotraceOptions(p, o);
    EXPECT_EQ(p.maxError, c.error) << c.level;
    EXPECT_EQ(p.mergeDistance, c.error) << c.level;
    EXPECT_EQ(p.cornerAngle, 67);
    EXPECT_EQ(p.findExtrema, c.extrema) << c.level;
    EXPECT_EQ(p.tightFit, c.tight) << c.level;
  }
}

TEST(AutotraceOptions, AdvancedPresetsIgnoreButKeepTheCustomLevels) {
  AutotraceCustom().Reset();
  AutotraceCustom().options.levels = {10, 10, 10, 10, 10};
  AutotraceOptions o;
  o.mode = kAutotraceAdvanced;
  o.preset = kPresetTight;
  CurveFitParams p = BuiltIn();
  ApplyAutotraceOptions(p, o);
  EXPECT_EQ(p.maxError, 9);
  EXPECT_EQ(p.penAngle, 0);
  EXPECT_EQ(p.mergeDistance, 9);
  EXPECT_EQ(p.lineTolerance, 2);
  EXPECT_EQ(p.cornerAngle, 114 - 47);
  EXPECT_EQ(AutotraceCustom().options.levels[kLevelErrors], 10);
  // The levels now come from the shared custom state, not from o, whose own levels were never set.
  o.preset = kPresetCustom;
  ApplyAutotraceOptions(p, o);
  EXPECT_EQ(p.maxError, 36);
  EXPECT_EQ(p.penAngle, 45);
  EXPECT_EQ(p.cornerAngle, 39);  // look for cusps 10
  AutotraceCustom().options.levels[kLevelCusps] = 1;
  ApplyAutotraceOptions(p, o);
  EXPECT_EQ(p.cornerAngle, 75);
  AutotraceCustom().Reset();
}

TEST(AutotraceOptions, DistancesScaleUpToTheFontsUnitsButNeverDown) {
  CurveFitParams p = BuiltIn();
  ScaleFitParams(p, 2048, 1000);
  EXPECT_EQ(p.maxError, 5);  // 2 × 2.048 rounded, then one more
  EXPECT_EQ(p.mergeDistance, 4);
  EXPECT_EQ(p.tangentReach, 12);
  EXPECT_EQ(p.jogLength, 25);
  EXPECT_EQ(p.cornerAngle, 75);
  // The options set afterwards are taken as they are.
  AutotraceOptions o;
  ApplyAutotraceOptions(p, o);
  EXPECT_EQ(p.maxError, 24);  // Easy, curve fit 5
  CurveFitParams small = BuiltIn();
  small.snapOffset = 0;
  small.tangentPoints = -3;
  // At half size the distances stay at 2 and the error still gains its extra one, while 0 and -3
  // are raised to 1.
  ScaleFitParams(small, 500, 1000);
  EXPECT_EQ(small.maxError, 3);
  EXPECT_EQ(small.mergeDistance, 2);
  EXPECT_EQ(small.snapOffset, 1);
  EXPECT_EQ(small.tangentPoints, 1);
}

TEST(AutotraceOptions, StoredOptionsRoundTripAndDefaultsAreEasyNormal) {
  AutotraceOptions d;
  EXPECT_EQ(d.mode, kAutotraceEasy);
  EXPECT_EQ(d.curveFit, 5);
  EXPECT_EQ(d.preset, kPresetNormal);
  AutotraceOptions o;
  o.mode = kAutotraceAdvanced;
  o.preset = kPresetCustom;
  o.levels = {1, 2, 3, 4, 10};
  o.findExtrema = 0;
  auto stored = WriteAutotraceOptions(o);
  ASSERT_EQ(stored.size(), static_cast<size_t>(kAutotraceOptionsBytes));
  EXPECT_EQ(stored[0], 5);
  EXPECT_EQ(ReadAutotraceOptions(stored), o);
  EXPECT_FALSE(ReadAutotraceOptions(std::span(stored).first(17)).has_value());
  // A record the dialog could not show is no record: a block never written (zeros), and each
  // value just outside its range.
  EXPECT_FALSE(ReadAutotraceOptions(std::vector<uint8_t>(kAutotraceOptionsBytes, 0)).has_value());
  struct Bad { size_t offset; int16_t value; };
  // Levels run from 1 to 10, hence the 0 and 11; the last of the five lies at 6 + 2 × 4 = 14.
  for (const Bad& b : {Bad{0, 3}, Bad{2, 0}, Bad{2, 11}, Bad{4, 4}, Bad{4, 6}, Bad{6, 0}, Bad{14, 11}}) {
    // A fresh copy each time, so only the one spoiled value can cause the refusal.
    std::vector<uint8_t> bad = stored;
    bad[b.offset] = static_cast<uint8_t>(b.value & 0xFF);
    bad[b.offset + 1] = static_cast<uint8_t>(b.value >> 8);
    EXPECT_FALSE(ReadAutotraceOptions(bad).has_value()) << "offset " << b.offset << " value " << b.value;
  }
}

}  // namespace autotrace_options_test
