// The Multigon tool's settings: the star depth rule, the stored record shared with the
// polygon and star tool, the preview drawn into an item, and the transform that places a shape.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

#include "app/preferences/preferences.h"
#include "app/shell/preference_services.h"
#include "app/tools/ngon_tool.h"
#include "generate/multigon_settings.h"
#include "runtime/core/preferences.h"
#include "runtime/numeric/xform.h"
#include "ui/framework/windows/placement_record.h"
#include "winapi/gdi.h"
#include "winapi/headless.h"
#include "winapi/user.h"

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

// The record is the preference's ten bytes: the depth at 6 and nothing written past the end,
// so the block after it in the preferences is left alone.
TEST(MultigonRecord, FieldsAtTheirPlacesAndTheWorkingValuesExchanged) {
  std::array<uint8_t, kMultigonRecordSize + 2> bytes;
  bytes.fill(0xEE);
  const MultigonRecord record(bytes.data(), kMultigonRecordSize);
  DefaultMultigonSettings(record);
  const int16_t count = 8;
  const Fixed depth = 22938;
  EXPECT_EQ(bytes[0], 0) << "a star";
  EXPECT_EQ(std::memcmp(&bytes[2], &count, 2), 0);
  EXPECT_EQ(bytes[4], 0) << "depth set by hand";
  EXPECT_EQ(std::memcmp(&bytes[6], &depth, 4), 0);
  EXPECT_EQ(bytes[10], 0xEE);
  EXPECT_EQ(bytes[11], 0xEE);

  // A polygon of six sides with an automatic depth of 0.5, loaded and stored again as a star.
  const int16_t six = 6;
  const Fixed half = F(0.5);
  bytes[0] = 1;
  std::memcpy(&bytes[2], &six, 2);
  bytes[4] = 1;
  std::memcpy(&bytes[6], &half, 4);
  ExchangeMultigonSettings(record, false);
  EXPECT_FALSE(MultigonValues().star);
  EXPECT_EQ(MultigonValues().count, 6);
  EXPECT_TRUE(MultigonValues().automatic);
  EXPECT_EQ(MultigonValues().inner_ratio, half);
  MultigonValues().star = true;
  MultigonValues().count = 12;
  ExchangeMultigonSettings(record, true);
  app::tools::NGonSettings back;
  app::tools::NGonSettingsSync(bytes.data(), back, false);
  EXPECT_TRUE(back.star);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(back.count, 12);
  EXPECT_TRUE(back.automatic);
  EXPECT_EQ(back.inner_ratio, half);
  EXPECT_EQ(bytes[10], 0xEE);
}

// The program's preferences, set to their defaults, hold the Multigon defaults in block 44.
TEST(MultigonRecord, TheProgramsDefaultPreferencesHoldTheDefaults) {
  namespace pf = app::preferences;
  winapi::headless::UseHeadless();
  const pf::Record saved = pf::TheRecord();
  pf::TheRecord().fill(0xEE);
  app::shell::InstallPreferenceServices();
  pf::SetDefaultPreferences();
  std::array<uint8_t, kMultigonRecordSize> expected{};
  DefaultMultigonSettings(expected);
  const auto* block = static_cast<const uint8_t*>(pf::GetPrefPtr(kMultigonPreference));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(std::memcmp(block, expected.data(), expected.size()), 0);
  pf::ResetPreferences();
  pf::TheRecord() = saved;
  SetPreferenceStore({});
  ui::framework::SetPlacementRecordService({});
  winapi::headless::Reset();
}

class MultigonPreview : public ::testing::Test {
 protected:
  void SetUp() override {
    winapi::headless::UseHeadless();
    saved_ = MultigonValues();
    dialog_ = CreateWindowExW(0, u"STATIC", u"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                              nullptr);
    // Item 4, 116 by 100 pixels: the centre (58, 50) and an outer radius of 50.
    item_ = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, 10, 10, 116, 100, dialog_,
                            reinterpret_cast<HMENU>(4), nullptr, nullptr);
    winapi::headless::RunUntilIdle();
  }
  void TearDown() override {
    MultigonValues() = saved_;
    DestroyWindow(dialog_);
    winapi::headless::Reset();
  }
  bool Ink(int x, int y) { return winapi::headless::PixelAt(item_, x, y) == RGB(0, 0, 0); }
  // Whether any pixel of the row between x0 and x1 is black.
  bool InkInRow(int y, int x0, int x1) {
    for (int x = x0; x <= x1; ++x) {
      if (Ink(x, y)) return true;
    }
    return false;
  }
  app::tools::NGonSettings saved_;
  HWND dialog_ = nullptr, item_ = nullptr;
};

// A star's first corner is at the top, its outline passes through the first inner corner
// (radius 25 at 36 degrees), the inside stays white, and the frame is the light face colour
// a pixel inside the item. Drawn with no item given, the foreground window's item 4 is used.
TEST_F(MultigonPreview, AStarPointsUpAndPassesThroughItsInnerCorners) {
  MultigonValues() = {true, 5, false, F(0.5)};
  SetForegroundWindow(dialog_);
  DrawMultigonPreview(nullptr);
  EXPECT_TRUE(Ink(58, 0) || Ink(58, 1)) << "the top corner";
  EXPECT_TRUE(Ink(73, 30)) << "the first inner corner";
  EXPECT_FALSE(Ink(58, 50)) << "the inside";
  EXPECT_EQ(winapi::headless::PixelAt(item_, 1, 50), RGB(236, 233, 216));
  EXPECT_EQ(winapi::headless::PixelAt(item_, 20, 95), RGB(255, 255, 255));
}

// An even polygon stands on a flat edge: a square's top edge is level at 50 × cos 45 above
// the centre, and nothing is drawn above it; an odd one keeps a corner at the top.
TEST_F(MultigonPreview, EvenPolygonsHaveAFlatTopAndOddOnesACornerThere) {
  MultigonValues() = {false, 4, false, F(0.35)};
  DrawMultigonPreview(item_);
  const int top = 50 - static_cast<int>(std::lround(50 * std::cos(M_PI / 4)));
  EXPECT_TRUE(Ink(40, top) && Ink(58, top) && Ink(76, top));
  for (int y = 3; y < top - 1; ++y) EXPECT_FALSE(InkInRow(y, 3, 112)) << y;
  MultigonValues() = {false, 5, false, F(0.35)};
  DrawMultigonPreview(item_);
  EXPECT_TRUE(Ink(58, 0) || Ink(58, 1));
  EXPECT_FALSE(Ink(40, top)) << "the square is painted over";
}

// A count out of range (a damaged record) is drawn as the nearest one allowed, never divided by.
TEST_F(MultigonPreview, ACountOutOfRangeIsDrawnAsTheNearestAllowed) {
  for (int16_t count : {int16_t(0), int16_t(-7), int16_t(30000)}) {
    MultigonValues() = {count == 0, count, false, F(0.5)};
    DrawMultigonPreview(item_);
    EXPECT_TRUE(InkInRow(0, 50, 66) || InkInRow(1, 50, 66)) << count;
  }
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
