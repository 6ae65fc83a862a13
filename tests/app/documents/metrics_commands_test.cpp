// The arithmetic of the width, sidebearing and basepoint commands.
#include "app/documents/metrics_commands.h"

#include <gtest/gtest.h>

namespace app::documents {
namespace {

constexpr Fixed F(int32_t units) { return units * 65536; }

TEST(MetricsArithmetic, NewWidthsStayInsideTheFontsLimits) {
  const Fixed largest = LargestAllowedWidth(1000);
  EXPECT_EQ(largest, F(7999));
  EXPECT_EQ(LargestAllowedWidth(4000), F(31999));
  EXPECT_EQ(LargestAllowedWidth(5000), F(32000));
  const struct {
    Fixed width;
    WidthMode mode;
    Fixed value;
    Fixed expected;
  } cases[] = {
      {F(500), WidthMode::kPercentage, F(10), F(550)},
      {F(600), WidthMode::kPercentage, F(10), F(660)},
      {F(500), WidthMode::kPercentage, F(-100), 0},
      {F(600), WidthMode::kPercentage, F(-100), 0},
      {F(500), WidthMode::kChangeBy, F(-700), 0},
      {F(7990), WidthMode::kChangeBy, F(20), F(7999)},
      {F(500), WidthMode::kSetTo, F(9000), F(7999)},
      {F(500), WidthMode::kSetTo, F(250), F(250)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NewWidth(c.width, c.mode, c.value, largest), c.expected) << c.width / 65536 << " " << c.value / 65536;
  }
}

TEST(MetricsArithmetic, EqualizingAndBasepoints) {
  // An outline from 50 to 400 in an advance of 500: it moves by 25 (both sidebearings 75), or
  // with the menu modifier key the width becomes 450 (both sidebearings 50).
  const Rect bounds{F(50), F(0), F(400), F(700)};
  EXPECT_EQ(EqualizeShift(bounds, F(500)), F(25));
  EXPECT_EQ(EqualizedWidth(bounds), F(450));
  EXPECT_EQ(EqualizeShift(Rect{F(75), 0, F(425), 0}, F(500)), 0);
  EXPECT_EQ(EqualizedWidth(Rect{F(-300), 0, F(100), 0}), 0);
  const FixedPoint centre = SelectionCentre(Rect{F(100), F(0), F(300), F(200)});
  EXPECT_EQ(centre.x, F(200));
  EXPECT_EQ(centre.y, F(100));
}

TEST(MetricsArithmetic, AscentAndDescentBounds) {
  const Fixed halfPast12 = 12 * 65536 + 32768;
  EXPECT_FALSE(AscentDescentAccepted(0, halfPast12)) << "a sum of exactly 12.5";
  EXPECT_TRUE(AscentDescentAccepted(0, halfPast12 + 1)) << "one step above";
  EXPECT_FALSE(AscentDescentAccepted(F(1000), F(-500))) << "an ascent of 1000";
  EXPECT_FALSE(AscentDescentAccepted(F(600), F(400)));
  EXPECT_TRUE(AscentDescentAccepted(F(800), F(199)));
  EXPECT_FALSE(AscentDescentAccepted(F(-20), F(30)));
}

}  // namespace
}  // namespace app::documents
