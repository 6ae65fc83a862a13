// The Multigon tool's settings: the star depth rule, the stored record, the preview's corners
// and the transform that places a shape.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

#include "generate/multigon_settings.h"
#include "runtime/numeric/xform.h"

namespace generate {
namespace {

double D(Fixed v) { return v / 65536.0; }
Fixed F(double v) { return static_cast<Fixed>(std::lround(v * 65536)); }

TEST(MultigonDepth, AutomaticFromTheCountAndManualClamped) {
  const struct {
    bool automatic;
    double depth;
    int16_t count;
    double expected;
  } cases[] = {
      // Fewer than five points are drawn as five: the lines joining every second corner of a
      // pentagon cross at 0.382 of its radius.
      {true, 0.35, 3, 0.382}, {true, 0.35, 4, 0.382}, {true, 0.35, 5, 0.382}, {true, 0.9, 6, 0.577},
      {true, 0.1, 8, 0.765}, {false, 1.5, 8, 1.0}, {false, -0.25, 8, 0.0}, {false, 0.35, 3, 0.35},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(D(MultigonStarDepth(c.automatic, F(c.depth), c.count)), c.expected, 0.0006)
        << c.automatic << " " << c.depth << " " << c.count;
  }
}

TEST(MultigonRecord, FieldsAtTheirPlacesAndTheWorkingValuesExchanged) {
  MultigonSettings defaults;
  DefaultMultigonSettings(defaults);
  std::array<uint8_t, kMultigonRecordSize> bytes{};
  WriteMultigonSettings(defaults, bytes);
  const int16_t count = 8;
  const Fixed depth = 0x5999;
  EXPECT_EQ(bytes[0] | bytes[1], 0) << "a star";
  EXPECT_EQ(std::memcmp(&bytes[2], &count, 2), 0);
  EXPECT_EQ(bytes[4], 0) << "depth set by hand";
  EXPECT_EQ(std::memcmp(&bytes[8], &depth, 4), 0);

  MultigonSettings polygon{1, 6, 1, F(0.5)};
  ExchangeMultigonSettings(polygon, false);
  EXPECT_FALSE(MultigonValues().star);
  EXPECT_TRUE(MultigonValues().auto_depth);
  MultigonValues().star = true;
  MultigonValues().count = 12;
  MultigonSettings stored;
  ExchangeMultigonSettings(stored, true);
  WriteMultigonSettings(stored, bytes);
  const MultigonSettings back = ReadMultigonSettings(bytes);
  EXPECT_EQ(back.polygon, 0);
  EXPECT_EQ(back.count, 12);
  EXPECT_EQ(back.auto_depth, 1);
  EXPECT_EQ(back.depth, F(0.5));
}

// An item 115 wide: outer radius 50 about (57.5, 50).
TEST(MultigonPreview, EvenPolygonsHaveAFlatTopAndStarsAlternateTheirRadii) {
  const auto square = MultigonPreviewPoints(115, 100, {false, 4, false, 0});
  ASSERT_EQ(square.size(), 5u);
  EXPECT_EQ(square[0][1], square[3][1]) << "the top edge is level";
  EXPECT_LT(square[0][1], 50);
  EXPECT_EQ(square.front(), square.back());
  const auto pentagon = MultigonPreviewPoints(115, 100, {false, 5, false, 0});
  EXPECT_EQ(pentagon[0], (std::array<int, 2>{58, 0})) << "a corner at the top";
  const auto star = MultigonPreviewPoints(115, 100, {true, 5, false, F(0.5)});
  ASSERT_EQ(star.size(), 11u);
  EXPECT_EQ(star[0], (std::array<int, 2>{58, 0}));
  // The first inner corner: radius 25 at 36 degrees.
  EXPECT_EQ(star[1], (std::array<int, 2>{static_cast<int>(std::lround(57.5 + 25 * std::sin(M_PI / 5))),
                                          static_cast<int>(std::lround(50 - 25 * std::cos(M_PI / 5)))}));
}

// Scaled about the origin, then moved: (1, 1) at scale 2 to (10, 20) lands on (12, 22); a
// quarter turn keeps the distance from the placement point.
TEST(MultigonPlacement, RotatesAndScalesBeforeMoving) {
  FixedPoint p{};
  XformPoint(MultigonTransform(F(10), F(20), F(2), 0), F(1), F(1), p);
  EXPECT_NEAR(D(p.x), 12, 1e-3);
  EXPECT_NEAR(D(p.y), 22, 1e-3);
  XformPoint(MultigonTransform(F(10), F(20), F(2), F(90)), F(1), 0, p);
  EXPECT_NEAR(D(p.x), 10, 1e-3);
  EXPECT_NEAR(std::abs(D(p.y) - 20), 2, 1e-3);
}

}  // namespace
}  // namespace generate
