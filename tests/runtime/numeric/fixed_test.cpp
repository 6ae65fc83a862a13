#include "runtime/numeric/fixed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "runtime/core/failure.h"

namespace {

struct UnaryCase {
  const char* name;
  std::function<int32_t()> run;
  int32_t expected;
};

void ExpectAll(const std::vector<UnaryCase>& cases) {
  for (const UnaryCase& c : cases) {
    EXPECT_EQ(c.run(), c.expected) << c.name;
  }
}

TEST(FixedArithmetic, ProductsAndQuotientsRoundHalfAwayFromZero) {
  ExpectAll({
      {"1.5 * 1.5", [] { return FixedMultiply(0x18000, 0x18000); }, 0x24000},
      {"-1 * 0.5 rounds away", [] { return FixedMultiply(-1, 0x8000); }, -1},
      {"1 * 0.5 rounds away", [] { return FixedMultiply(1, 0x8000); }, 1},
      {"one times b is b", [] { return FixedMultiply(0x10000, 0x7FFFFFFF); }, 0x7FFFFFFF},
      {"a times one is a", [] { return FixedMultiply(-3, 0x10000); }, -3},
      {"zero", [] { return FixedMultiply(0, 0x12345); }, 0},
      // Around a product of 2^46, where whole numbers hand over to doubles: halves round away
      // from zero on either side, and what is past a half rounds up.
      {"a half below 2^46", [] { return FixedMultiply(0x3FFFFFFF, 0x8000); }, 0x20000000},
      {"a half below -2^46", [] { return FixedMultiply(-0x3FFFFFFF, 0x8000); }, -0x20000000},
      {"past a half just below 2^46", [] { return FixedMultiply(0x7FFFFFFF, 0x7FFF); }, 0x3FFF8000},
      {"past a half just below -2^46", [] { return FixedMultiply(-0x7FFFFFFF, 0x7FFF); }, -0x3FFF8000},
      {"2^46 exactly", [] { return FixedMultiply(0x20000000, 0x20000); }, 0x40000000},
      {"a half past 2^46", [] { return FixedMultiply(0x40000001, 0x18000); }, 0x60000002},
      {"a half past -2^46", [] { return FixedMultiply(-0x40000001, 0x18000); }, -0x60000002},
      {"overflow gives 0x80000000", [] { return FixedMultiply(0x7FFF0000, 0x7FFF0000); },
       static_cast<int32_t>(0x80000000)},
      {"5 / 0", [] { return FixedDivide(5, 0); }, 0x7FFFFFFF},
      {"-5 / 0", [] { return FixedDivide(-5, 0); }, static_cast<int32_t>(0x80000001)},
      {"0 / 0", [] { return FixedDivide(0, 0); }, 0x7FFFFFFF},
      {"1 / 2", [] { return FixedDivide(0x10000, 0x20000); }, 0x8000},
      {"-1 / 3", [] { return FixedDivide(-0x10000, 0x30000); }, -0x5555},
      {"far edge", [] { return FixedFarEdge(10 << 16, 200 << 16, 2 << 16); }, 110 << 16},
      {"far edge past the top", [] { return FixedFarEdge(282 << 16, 300 << 16, 1); }, 0x7FFFFFFF},
      {"far edge past the bottom", [] { return FixedFarEdge(-282 * 0x10000, 300 << 16, -1); },
       static_cast<int32_t>(0x80000001)},
      {"far edge carried past by the origin", [] { return FixedFarEdge(32700 << 16, 300 << 16, 1 << 16); },
       0x7FFFFFFF},
      {"MulDiv exact 64-bit", [] { return FixedMulDiv(0x40000000, 0x40000000, 0x40000000); },
       0x40000000},
      {"MulDiv clamps", [] { return FixedMulDiv(0x7FFFFFFF, 0x7FFFFFFF, 1); }, INT32_MAX},
      {"MulDiv truncates", [] { return FixedMulDiv(-7, 1, 2); }, -3},
      {"MulDiv by zero", [] { return FixedMulDiv(-7, 1, 0); }, INT32_MIN},
      {"MulDiv 0/0", [] { return FixedMulDiv(0, 1, 0); }, static_cast<int32_t>(0x80000000)},
      {"MulShortRound", [] { return FixedMulShortRound(0x18000, 3); }, 5},
      {"MulDivShort", [] { return MulDivShort(-7, 3, 2); }, -10},
      {"MulDivShort by zero", [] { return MulDivShort(7, 3, 0); },
       static_cast<int32_t>(0x80000000)},
      {"MulDivRound", [] { return MulDivRound(-7, 3, 2); }, -11},
      {"MulDivRound by zero", [] { return MulDivRound(7, 3, 0); },
       static_cast<int32_t>(0x80000000)},
      {"SMul16 uses low halves", [] { return SMul16(0x1FFFF, 2); }, -2},
      {"UMul16 unsigned", [] { return UMul16(0xFFFF, 2); }, 0x1FFFE},
      {"SquareShort", [] { return SquareShort(-300); }, 90000},
      {"MulUnsignedShort wraps", [] { return MulUnsignedShort(0x10000, 0x1FFFF); }, -0x10000},
  });
}

TEST(FixedArithmetic, ConversionsAndRounding) {
  ExpectAll({
      {"DoubleToFixed -half unit", [] { return DoubleToFixed(-0.5 / 65536); }, -1},
      {"DoubleToFixed +half unit", [] { return DoubleToFixed(0.5 / 65536); }, 1},
      {"DoubleToFixed 1.5", [] { return DoubleToFixed(1.5); }, 0x18000},
      {"DoubleToFixed out of range", [] { return DoubleToFixed(40000.0); },
       static_cast<int32_t>(0x80000000)},
      {"DoubleToFixed NaN", [] { return DoubleToFixed(std::nan("")); },
       static_cast<int32_t>(0x80000000)},
      {"FloatToFixed", [] { return FloatToFixed(0.25f); }, 0x4000},
      {"FixedRound -0.5", [] { return FixedRound(-0x8000); }, -1},
      {"FixedRound 0.5", [] { return FixedRound(0x8000); }, 1},
      {"FixedRound -0x7FFF", [] { return FixedRound(-0x7FFF); }, 0},
      {"FixedRound wraps at 32767.5", [] { return FixedRound(0x7FFF8000); }, -32768},
      {"FixedTrunc -1.5", [] { return FixedTrunc(-0x18000); }, -1},
      {"FixedTrunc 1.5", [] { return FixedTrunc(0x18000); }, 1},
      {"FixedIntPart -1.5", [] { return FixedIntPart(-0x18000); }, -0x10000},
      {"FixedRoundFixed -1.5", [] { return FixedRoundFixed(-0x18000); }, -0x20000},
      {"FixedRoundFixed 1.5", [] { return FixedRoundFixed(0x18000); }, 0x20000},
      {"FixedRoundFixed -0.25", [] { return FixedRoundFixed(-0x4000); }, 0},
      {"FixedRoundHalfUp -1.5", [] { return FixedRoundHalfUp(-0x18000); }, -0x10000},
      {"IntToFixedClamped 32767", [] { return IntToFixedClamped(32767); }, 0x7FFF0000},
      {"IntToFixedClamped 32768", [] { return IntToFixedClamped(32768); }, 0x7FFFFFFF},
      {"IntToFixedClamped -32768", [] { return IntToFixedClamped(-32768); },
       static_cast<int32_t>(0x80000000)},
      {"IntToFixedClamped -32769", [] { return IntToFixedClamped(-32769); },
       static_cast<int32_t>(0x80000001)},
      {"WideRoundToInt exact half rounds down", [] { return WideRoundToInt({5, 0x80000000u}); },
       5},
      {"WideRoundToInt above half", [] { return WideRoundToInt({5, 0x80000001u}); }, 6},
      {"WideToFixed rounds half up", [] { return WideToFixed({1, 0x00008000u}); }, 0x10001},
      {"WideToFixedTrunc", [] { return WideToFixedTrunc({1, 0x00008000u}); }, 0x10000},
  });
  EXPECT_TRUE(FloatIsFixedExact(0.5f));
  EXPECT_FALSE(FloatIsFixedExact(0.1f));
  EXPECT_EQ(RoundDouble(-2.5), -2.0);
  EXPECT_EQ(FixedToDouble(0x8000), 0.5);
}

TEST(FixedArithmetic, WideHelpers) {
  EXPECT_EQ(FixedToWide(-0x18000), (Wide{-2, 0x80000000u}));
  EXPECT_EQ(LongToWide(-5), (Wide{-1, 0xFFFFFFFBu}));
  EXPECT_EQ(LongToWide(5), (Wide{0, 5u}));

  Wide sum;
  Wide64Add({0, 0xFFFFFFFFu}, {0, 1u}, sum);
  EXPECT_EQ(sum, (Wide{1, 0u})) << "carry into the high word";

  Wide w{1, 0u};
  EXPECT_EQ(Wide64Negate(w), (Wide{-1, 0u})) << "low word 0 negates the high word";
  w = Wide{0, 1u};
  EXPECT_EQ(Wide64Negate(w), (Wide{-1, 0xFFFFFFFFu}));

  struct Product {
    int32_t a, b;
  };
  for (Product p : {Product{0x7FFFFFFF, 0x7FFFFFFF}, Product{INT32_MIN, INT32_MIN},
                    Product{INT32_MIN, 1}, Product{-123456789, 987654}, Product{0, -5},
                    Product{0xFFFF, 0x10001}}) {
    Wide out;
    Wide64Multiply(p.a, p.b, out);
    int64_t expected = static_cast<int64_t>(p.a) * p.b;
    EXPECT_EQ(out, (Wide{static_cast<int32_t>(expected >> 32), static_cast<uint32_t>(expected)}))
        << p.a << " * " << p.b;
  }
  EXPECT_EQ(Wide64DivideToInt({0, 10u}, -4), -2);
  EXPECT_EQ(Wide64DivideToInt({-1, 0u}, 0), INT32_MIN);
}

TEST(FixedArithmetic, CheckedOperationsRaise) {
  int16_t code = 99;
  EXPECT_FALSE(TryWithFrame([] { FixedAdd3Checked(0x7FFF0000, 0x10000, 0); },
                            [&](int16_t c, int32_t) { code = c; }));
  EXPECT_EQ(code, -108);
  EXPECT_EQ(FixedAdd3Checked(0x7FFF0000, 0x8000, 0), 0x7FFF8000);
  EXPECT_EQ(FixedAdd3Checked(-0x7FFF0000, 0, 0), -0x7FFF0000);
  EXPECT_FALSE(TryWithFrame([] { FixedAdd3Checked(-0x7FFF0000, -1, 0); },
                            [](int16_t, int32_t) {}))
      << "the integer part -32768 is out of range";

  code = 99;
  int32_t extra = 99;
  EXPECT_FALSE(TryWithFrame([] { FixedMultiplyChecked(0x7FFF0000, 0x20000); },
                            [&](int16_t c, int32_t e) {
                              code = c;
                              extra = e;
                            }));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(extra, 0);
  EXPECT_EQ(FixedMultiplyChecked(0x18000, 0x18000), 0x24000);
}

TEST(FixedRoots, IntSqrtStages) {
  struct Case {
    int32_t n;
    int16_t root;
  };
  for (Case c : {Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{3, 2}, Case{4, 2}, Case{8, 2},
                 Case{9, 3}, Case{515, 22}, Case{516, 22}, Case{65535, 255}, Case{65536, 256},
                 Case{0x3FFF0000, 32767}, Case{0x3FFF0001, 0x7FFF}}) {
    EXPECT_EQ(IntSqrt(c.n), c.root) << "n = " << c.n;
  }
  // Never more than one away from the true root.
  for (int64_t n = 5; n <= 0x3FFF0000; n = n * 3 / 2 + 7) {
    double root = std::sqrt(static_cast<double>(n));
    EXPECT_LE(std::fabs(IntSqrt(static_cast<int32_t>(n)) - root), 1.0) << n;
  }
}

TEST(FixedRoots, LengthsAndDistances) {
  EXPECT_EQ(FixedSqrt(0x40000), 0x20000);
  EXPECT_EQ(FixedSqrt(0x10000), 0x10000);
  EXPECT_EQ(FixedSqrt(-5), 0);
  EXPECT_EQ(IntHypot(3, 4), 5);
  EXPECT_EQ(FixedLength(0x30000, 0x40000), 0x50000);
  EXPECT_EQ(FixedLength(INT32_MIN, 0), static_cast<int32_t>(0x80000000));

  EXPECT_EQ(PointLineDistance(0, 0, 100, 100, 50, 50, nullptr), 0) << "point on the line";
  EXPECT_EQ(PointLineDistance(10, 10, 10, 10, 13, 14, nullptr), 5) << "zero-length segment";
  int16_t cache = 0;
  EXPECT_EQ(PointLineDistance(0, 0, 100, 0, 30, -7, &cache), 7);
  EXPECT_EQ(cache, 100);

  FixedPoint out;
  PointAtDistance(0x30000, 0x40000, 0xA0000, 0x10000, 0, out);
  EXPECT_EQ(out, (FixedPoint{0x70000, 0x80000}));
  PointAtDistance(0, 0, 0xA0000, 5, 6, out);
  EXPECT_EQ(out, (FixedPoint{5, 6}));
}

// The length as the halving rule states it: both magnitudes halved together until each is
// below 23169, the integer root of the sum of their squares, shifted back (wrapping).
int32_t HalvedRootLength(int32_t x, int32_t y) {
  int64_t ax = x < 0 ? -int64_t{x} : x, ay = y < 0 ? -int64_t{y} : y;
  int k = 0;
  while (ax >= 23169 || ay >= 23169) {
    ax >>= 1;
    ay >>= 1;
    ++k;
  }
  return static_cast<int32_t>(static_cast<uint32_t>(IntHypot(static_cast<int32_t>(ax), static_cast<int32_t>(ay))) << k);
}

// Along an axis FixedLength takes no root, and answers what the halving rule answers: at the
// edges of each halving, at the 32-bit extremes (INT32_MIN's magnitude wraps back to itself),
// on either axis and sign, at every magnitude below 2^20, and at spread values; off an axis
// it is the rule itself.
TEST(FixedRoots, LengthAlongAnAxisIsTheHalvedRoot) {
  struct Case {
    int32_t v;
    int32_t length;
  };
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{-1, 1}, Case{23168, 23168}, Case{23169, 23168},
                       Case{-23169, 23168}, Case{46338, 46336}, Case{32768, 32768}, Case{0x5A810000, 0x5A800000},
                       Case{INT32_MAX, 0x7FFE0000}, Case{INT32_MIN + 1, 0x7FFE0000}, Case{INT32_MIN, INT32_MIN}}) {
    EXPECT_EQ(FixedLength(c.v, 0), c.length) << c.v;
    EXPECT_EQ(FixedLength(0, c.v), c.length) << c.v;
  }
  const std::vector<int32_t> edges = {0, 1, -1, 2, 23168, 23169, -23168, -23169, 46337, 46338, 0x10000, -0x10000,
                                      0x5A810000, -0x5A810000, 1 << 30, -(1 << 30), INT32_MAX, INT32_MAX - 1,
                                      INT32_MIN, INT32_MIN + 1};
  for (const int32_t x : edges) {
    for (const int32_t y : edges) EXPECT_EQ(FixedLength(x, y), HalvedRootLength(x, y)) << x << ", " << y;
  }
  auto along_axes = [](int32_t v) {
    const int32_t rule = HalvedRootLength(v, 0);
    return FixedLength(v, 0) == rule && FixedLength(0, v) == rule && HalvedRootLength(0, v) == rule;
  };
  for (int32_t v = -(1 << 20); v <= (1 << 20); ++v) ASSERT_TRUE(along_axes(v)) << v;
  for (int shift = 0; shift < 32; ++shift) {
    for (const int64_t base : {int64_t{1} << shift, int64_t{23169} << shift}) {
      for (int64_t d = -3; d <= 3; ++d) {
        const int64_t v = base + d;
        if (v > INT32_MAX) continue;
        EXPECT_TRUE(along_axes(static_cast<int32_t>(v))) << v;
        EXPECT_TRUE(along_axes(static_cast<int32_t>(-v))) << -v;
      }
    }
  }
  uint32_t state = 12345;
  for (int i = 0; i < 200000; ++i) {
    state = state * 1664525u + 1013904223u;
    ASSERT_TRUE(along_axes(static_cast<int32_t>(state))) << static_cast<int32_t>(state);
    const auto x = static_cast<int32_t>(state >> 7 | 1), y = static_cast<int32_t>(state << 3 | 1);
    ASSERT_EQ(FixedLength(x, y), HalvedRootLength(x, y)) << x << ", " << y;
  }
}

TEST(FixedVectors, UnitVectorCosAndAngle) {
  FixedPoint u;
  EXPECT_TRUE(FixedUnitVector({0, 0}, {0x30000, 0}, u));
  EXPECT_EQ(u, (FixedPoint{0x10000, 0}));
  EXPECT_FALSE(FixedUnitVector({5, 5}, {5, 5}, u));

  EXPECT_EQ(FixedVectorCos({0x10000, 0}, {0, 0x10000}), 0);
  EXPECT_EQ(FixedVectorCos({0x10000, 0}, {0x20000, 0}), 0x10000);
  // A zero dot product takes the same too-small guard as the cosine.
  EXPECT_EQ(FixedVectorAngle({0x10000, 0}, {0, 0x10000}), 0);
  EXPECT_EQ(FixedVectorAngle({0x10000, 0}, {0x10000, 0x10000}), 0x2D0000);
  EXPECT_EQ(FixedVectorAngle({0x10000, 0}, {-0x10000, -0x10000}), -0x870000);
  EXPECT_EQ(FixedMulDivClamped(0x7FFF0000, 0x7FFF0000, 0x10000), 0x7FFF0000);
}

TEST(FixedTrig, SineTables) {
  EXPECT_EQ(SineTable16[30], 32768);
  EXPECT_EQ(SineTable16[45], 46341);
  EXPECT_EQ(SineTable16[89], 65526);
  EXPECT_EQ(SineTable16[90], 0xFFFF);
  EXPECT_EQ(SineTable16[91], 0xFFFF);
  EXPECT_EQ(SineTable12[30], 2048);
  EXPECT_EQ(SineTable12[89], 4095);
  EXPECT_EQ(SineTable12[90], 4096);
  EXPECT_EQ(SineTable12[91], 4096);
  for (int i = 0; i < 90; ++i) {
    EXPECT_EQ(SineTable16[i], std::lround(std::sin(i * std::numbers::pi / 180) * 65536)) << i;
    EXPECT_EQ(SineTable12[i], std::lround(std::sin(i * std::numbers::pi / 180) * 4096)) << i;
  }
}

TEST(FixedTrig, SinesAndArcs) {
  ExpectAll({
      {"sin 30", [] { return FixedSinDeg(0x1E0000); }, 0x8000},
      {"sin -30", [] { return FixedSinDeg(-0x1E0000); }, -0x8000},
      {"sin 90", [] { return FixedSinDeg(0x5A0000); }, 0x10000},
      {"sin 180", [] { return FixedSinDeg(0xB40000); }, 0},
      {"sin 270", [] { return FixedSinDeg(0x10E0000); }, -0x10000},
      {"sin 30.5", [] { return FixedSinDeg(0x1E8000); }, 0x81ED},
      {"sin 750 reduces", [] { return FixedSinDeg(0x2EE0000); }, 0x8000},
      {"cos 0", [] { return FixedCosDeg(0); }, 0x10000},
      {"asin 0.5", [] { return FixedAsinDeg(0x8000); }, 0x1E0000},
      {"asin -0.5", [] { return FixedAsinDeg(-0x8000); }, -0x1E0000},
      {"asin 0", [] { return FixedAsinDeg(0); }, 0},
      {"asin 1", [] { return FixedAsinDeg(0x10000); }, 0x5A0000},
      {"acos 0", [] { return FixedAcosDeg(0); }, 0x5A0000},
      {"atan2 up", [] { return FixedAtan2Deg(0, 0x10000); }, 0x5A0000},
      {"atan2 left", [] { return FixedAtan2Deg(-0x10000, 0); }, 0xB40000},
      {"atan 1", [] { return FixedAtanDeg(0x10000); }, 0x2D0000},
      {"tan 45", [] { return FixedTanDeg(0x2D0000); }, 0x10000},
      {"IntAngleDeg(-1,-1)", [] { return IntAngleDeg(-1, -1); }, -135},
      {"IntAngleDeg360(-1,-1)", [] { return IntAngleDeg360(-1, -1); }, 225},
      {"SineTableInverse 0.5", [] { return SineTableInverse(2048); }, 30 * 16},
      {"SineTableInverse 1.0", [] { return SineTableInverse(4096); }, 90 * 16},
      {"SineTableInverse between", [] { return SineTableInverse(2060); }, 30 * 16 + 3},
  });
  EXPECT_EQ(ShortVectorAngleDeg(0, 0), 90.0);
  EXPECT_EQ(ShortVectorAngleDeg(0, -1), 270.0);
  EXPECT_EQ(ShortVectorAngleDeg(-1, 0), 180.0);
  EXPECT_DOUBLE_EQ(ShortVectorAngleDeg(1, -1), 315.0);
}

}  // namespace
