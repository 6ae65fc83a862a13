// The measured polyline: points and lengths of subpaths with the break between them, closing,
// curves flattened at their scale or doubled for precision, and a build that cannot pass the
// 16-bit counts.
#include "model/paths/measured_polyline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/core/failure.h"

namespace {

// Converts units to 16.16, dropping any fraction below 1/65536.
constexpr Fixed F(double v) { return static_cast<Fixed>(v * 65536.0); }
double D(Fixed v) { return v / 65536.0; }

// The polyline functions take no target; they write to the one set by SetPolylineBuild. The
// fixture sets its own line before each test and clears the setting afterwards, so it doesn't
// outlive the line.
class PolylineTest : public ::testing::Test {
 protected:
  void SetUp() override { SetPolylineBuild(&line_); }
  void TearDown() override { SetPolylineBuild(nullptr); }
  std::vector<FixedPoint> Points() const {
    // Points are stored from index 1, so the valid ones run from 1 to count.
    return {line_.points.begin() + 1, line_.points.begin() + 1 + line_.count};
  }
  MeasuredPolyline line_;
};

TEST_F(PolylineTest, SubpathsAreBrokenAndOnlyTheirPiecesMeasured) {
  PolylineMoveTo(F(0), F(0));
  // A 3-4-5 triangle gives the first piece a length of exactly 5.
  PolylineAddPoint(F(3), F(4));
  PolylineMoveTo(F(100), F(100));
  PolylineAddPoint(F(100), F(110));
  const std::vector<FixedPoint> expected = {{F(0), F(0)}, {F(3), F(4)}, {kPolylineBreak, kPolylineBreak},
                                            {F(100), F(100)}, {F(100), F(110)}};
  EXPECT_EQ(Points(), expected);
  EXPECT_NEAR(D(line_.total_length), 15.0, 0.01) << "5 + 10, nothing across the break";
  // The first point of the whole line stays put, while the subpath start follows each move.
  EXPECT_EQ(line_.first, (FixedPoint{F(0), F(0)}));
  EXPECT_EQ(line_.subpath_start, (FixedPoint{F(100), F(100)}));
  EXPECT_EQ(line_.Current(), (FixedPoint{F(100), F(110)}));
}

TEST_F(PolylineTest, ClosingAddsTheStartOnlyWhenTheLastPointIsElsewhere) {
  PolylineMoveTo(F(0), F(0));
  PolylineAddPoint(F(10), F(0));
  PolylineAddPoint(F(0), F(10));
  PolylineClose();
  // Three points plus the added start.
  EXPECT_EQ(line_.count, 4);
  EXPECT_TRUE(line_.closed);
  PolylineMoveTo(F(50), F(50));
  PolylineAddPoint(F(60), F(50));
  PolylineAddPoint(F(50), F(50));
  const int16_t before = line_.count;
  PolylineClose();
  EXPECT_EQ(line_.count, before) << "the triangle already ends at its start";
}

TEST_F(PolylineTest, CurvesAreFlattenedAtEveryScaleAndEndOnTheirEndPoint) {
  // The factors make the curve 30000 units or 1 unit wide, near the top of the 16.16 range and
  // close to its finer steps.
  for (const double scale : {30000.0 / 100.0, 1.0 / 100.0}) {
    MeasuredPolyline line;
    // A fresh line for each scale takes the place of the fixture's as the target.
    SetPolylineBuild(&line);
    PolylineMoveTo(0, 0);
    PolylineCurveTo(0, F(55 * scale), F(45 * scale), F(100 * scale), F(100 * scale), F(100 * scale));
    ASSERT_GT(line.count, 3) << scale;
    EXPECT_EQ(line.Current(), (FixedPoint{F(100 * scale), F(100 * scale)})) << scale;
    // The quarter circle's points lie near the circle of radius 100 around (100, 0).
    for (int16_t i = 1; i <= line.count; ++i) {
      const FixedPoint p = line.points[static_cast<size_t>(i)];
      const double r = std::hypot(D(p.x) - 100 * scale, D(p.y)) / scale;
      EXPECT_NEAR(r, 100.0, 1.0) << scale << " point " << i;
    }
    // A quarter circle of radius 100 is 157.08 long. At scale 300 that would be about 47124,
    // beyond the limit, so 32767 is expected; at 0.01 it is about 1.57.
    EXPECT_NEAR(D(line.total_length), std::min(157.08 * scale, 32767.0), 2.0 * scale) << "held at 32767.0";
  }
}

TEST_F(PolylineTest, ExtremeAndDegenerateInputsStayWithinTheRecord) {
  PolylineMoveTo(F(-32000), F(-32000));
  // This diagonal alone is about 90510 units long, so the total reaches its limit at once.
  PolylineAddPoint(F(32000), F(32000));
  PolylineAddPoint(F(-32000), F(-32000));
  EXPECT_EQ(line_.total_length, kPolylineLongest) << "a length beyond 32767 is held at it";
  PolylineMoveTo(0, 0);
  PolylineCurveTo(0, 0, 0, 0, 0, 0);
  EXPECT_EQ(line_.Current(), (FixedPoint{0, 0})) << "a curve of one point ends";
  int16_t code = 0;
  TryWithFrame([&] {
    // 40000 points are more than a signed 16-bit count can hold. The changing x keeps neighbouring
    // points different.
    for (int i = 0; i < 40000; ++i) PolylineAddPoint(F(i % 7), 0);
  }, [&](int16_t c, int32_t) { code = c; });
  EXPECT_EQ(code, kErrNotEnoughMemory);
  // The failure leaves the line full but consistent, with the count at its maximum.
  EXPECT_EQ(line_.count, kPolylineMostPoints);
  EXPECT_GE(line_.capacity, line_.count);
}

}  // namespace
