#include "runtime/numeric/em_units.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

constexpr Fixed F(double v) { return static_cast<Fixed>(v * 65536.0); }

class EmUnits : public ::testing::Test {
 protected:
  void SetUp() override { ResetEmUnitScales(); }
  void TearDown() override { ResetEmUnitScales(); }
};

TEST_F(EmUnits, StartsAt125FontAnd1000InternalUnits) {
  EXPECT_EQ(GetFontUnitsPerEm(), 0x7D0000);
  EXPECT_EQ(GetInternalUnitsPerEm(), 0x3E80000);
  EXPECT_EQ(GetFontUnitsRatio(), 0x2000);
  EXPECT_EQ(GetInternalUnitsRatio(), 0x80000);
}

TEST_F(EmUnits, Converts2048To1000AndClamps) {
  SetInternalUnitsScale(F(1000));
  SetFontUnitsScale(F(2048));
  EXPECT_EQ(FontToInternalUnits(F(2048)), F(1000));
  EXPECT_EQ(InternalToFontUnits(F(500)), F(1024));
  EXPECT_EQ(InternalToFontUnits(F(30000)), F(32767));
  EXPECT_EQ(InternalToFontUnits(F(-30000)), F(-32767));
  EXPECT_EQ(FontToInternalUnits(0x7FFFFFFF), F(16000));
  EXPECT_DOUBLE_EQ(InternalToFontUnitsReal(F(30000)), 61440.0);  // never clamped
}

TEST_F(EmUnits, RatiosFollowBothSetters) {
  SetInternalUnitsScale(F(1000));
  SetFontUnitsScale(F(2048));
  EXPECT_EQ(GetFontUnitsRatio(), FixedDivide(F(2048), F(1000)));
  EXPECT_EQ(GetInternalUnitsRatio(), 0x7D00);
}

TEST_F(EmUnits, EqualScalesAreTheIdentity) {
  SetFontUnitsScale(F(1000));
  EXPECT_EQ(FontToInternalUnits(0x7FFFFFFF), 0x7FFFFFFF);
  EXPECT_EQ(InternalToFontUnits(static_cast<Fixed>(0x80000001)), static_cast<Fixed>(0x80000001));
  EXPECT_EQ(FontToInternalUnitsRounded(F(10.5)), 11);
  EXPECT_EQ(FontToInternalUnitsRounded(F(-10.5)), -11);
}

// A zero em (a damaged or new font) and the top of the 16-bit range give values in range
// with the right sign.
TEST_F(EmUnits, DegenerateScalesAndRangeEdgesKeepTheirSign) {
  struct Case {
    double font_em, internal_em;
    Fixed value;
    Fixed internal;
    int16_t rounded;
  };
  const Case cases[] = {
      {0, 1000, 0, 0, 0},
      {0, 1000, F(5), F(32767), 32767},
      {0, 1000, F(-5), F(-32767), -32767},
      {1000, 0, 0, 0, 0},
      {1000, 1000, 0x7FFFFFFF, 0x7FFFFFFF, 32767},
      {1000, 1000, 0x7FFF8000, 0x7FFF8000, 32767},
      {1000, 1000, 0x7FFF7FFF, 0x7FFF7FFF, 32767},
      {1000, 1000, F(32766.5), F(32766.5), 32767},
      {1000, 1000, static_cast<Fixed>(0x80000000), static_cast<Fixed>(0x80000000), -32768},
      {1000, 1000, F(-32767.5), F(-32767.5), -32768},
  };
  for (const Case& c : cases) {
    SetInternalUnitsScale(F(c.internal_em));
    SetFontUnitsScale(F(c.font_em));
    EXPECT_EQ(FontToInternalUnits(c.value), c.internal) << c.font_em << " " << c.value;
    EXPECT_EQ(FontToInternalUnitsRounded(c.value), c.rounded) << c.font_em << " " << c.value;
  }
  SetInternalUnitsScale(0);
  SetFontUnitsScale(F(1000));
  EXPECT_EQ(InternalToFontUnits(0), 0);
}

TEST_F(EmUnits, PointsAndRectanglesConvertInPlace) {
  SetInternalUnitsScale(F(1000));
  SetFontUnitsScale(F(2000));
  FixedPoint p{F(10), F(-4)};
  PointFontToInternalUnits(p, p);
  EXPECT_EQ(p, (FixedPoint{F(5), F(-2)}));
  PointInternalToFontUnits(p, p);
  EXPECT_EQ(p, (FixedPoint{F(10), F(-4)}));
  Rect r{F(2), F(4), F(6), F(8)};
  RectFontToInternalUnits(r, r);
  EXPECT_EQ(r, (Rect{F(1), F(2), F(3), F(4)}));
  RectInternalToFontUnits(r, r);
  EXPECT_EQ(r, (Rect{F(2), F(4), F(6), F(8)}));
}

TEST_F(EmUnits, ScopeRestoresThePairOnEveryExit) {
  SetInternalUnitsScale(F(1000));
  SetFontUnitsScale(F(2048));
  try {
    EmUnitScope scope(F(125), F(500));
    EXPECT_EQ(GetFontUnitsPerEm(), F(125));
    EXPECT_EQ(GetInternalUnitsPerEm(), F(500));
    throw 1;
  } catch (int) {
  }
  EXPECT_EQ(GetFontUnitsPerEm(), F(2048));
  EXPECT_EQ(GetInternalUnitsPerEm(), F(1000));
}

// A font read on its own thread works in its font's scales while the main thread works in
// another font's: each thread has its own pair, and a new thread starts from the first one.
TEST_F(EmUnits, EachThreadKeepsItsOwnPair) {
  SetFontUnitsScale(F(2048));
  Fixed seen_there = 0;
  std::thread other([&] {
    seen_there = GetFontUnitsPerEm();
    SetFontUnitsScale(F(1000));
  });
  other.join();
  EXPECT_EQ(seen_there, 0x7D0000);
  EXPECT_EQ(GetFontUnitsPerEm(), F(2048));
  EXPECT_EQ(InternalToFontUnits(F(500)), F(1024));
}

}  // namespace
