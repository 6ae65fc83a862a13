/*
 * Checks the arithmetic behind the outline window's zooming, fitting, titles and layout by calling
 * the functions directly, with no window or document. The em scales and the catalogue lookup are
 * program-wide state, so the fixture sets both ems to 1000, making font and internal units equal,
 * and resets scales and lookup after each test.
 */
#include "app/outline/outline_window_layout.h"
#include "app/outline/outline_zoom.h"

#include <gtest/gtest.h>

#include "tests/app/outline/outline_test_support.h"

#include "runtime/core/alert.h"
#include "runtime/numeric/em_units.h"
#include "runtime/numeric/rect_ops.h"

namespace {

class OutlineZoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEmUnitScales();
    SetFontUnitsScale(1000 << 16);
    SetInternalUnitsScale(1000 << 16);
  }
  void TearDown() override {
    ResetEmUnitScales();
    SetCatalogueLookup(nullptr);
  }
};

TEST_F(OutlineZoomTest, ZoomStepsFollowTheTable) {
  struct Case {
    double at, in, out;
  };
  // A scale between steps goes to its neighbours, 3 to 4 or 2, while the end steps 16 and 1/16
  // stay put.
  const Case cases[] = {
      {1, 2, 0.5}, {16, 16, 8}, {1.0 / 16, 0.125, 1.0 / 16}, {3, 4, 2},
      {1.0 / 32, 16, 1.0 / 16},  // below every step: in jumps to 16
      {20, 16, 1.0 / 16},        // above every step: out jumps to 1/16
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MagnifyScale(kMagnifyZoomIn, U(c.at)), U(c.in)) << c.at;
    EXPECT_EQ(MagnifyScale(kMagnifyZoomOut, U(c.at)), U(c.out)) << c.at;
  }
  EXPECT_EQ(MagnifyScale(0, U(3)), U(1.0 / 16));
  EXPECT_EQ(MagnifyScale(8, U(3)), U(16));
  EXPECT_EQ(MagnifyScale(9, U(3)), 0);
  EXPECT_EQ(MagnifyIndex(U(1)), 4);
  EXPECT_EQ(MagnifyIndex(U(32)), 9);
  EXPECT_EQ(MagnifyIndex(U(64)), 10);
  EXPECT_EQ(MagnifyIndex(U(3)), kNoMagnifyItem);
}

TEST_F(OutlineZoomTest, StepsAreComparedInFontUnits) {
  SetFontUnitsScale(2000 << 16);
  EXPECT_EQ(MagnifyScale(4, U(1)), FontToInternalUnits(U(1)));
  EXPECT_EQ(MagnifyIndex(FontToInternalUnits(U(1))), 4);
  EXPECT_EQ(MagnifyIndex(U(1)), 5);  // 2 in font units
}

TEST_F(OutlineZoomTest, WheelZoom) {
  const ZoomLimits limits;
  EXPECT_EQ(WheelZoomScale(U(1), 3, limits), U(1.5));
  EXPECT_EQ(WheelZoomScale(U(1), 1, limits), U(1.25));
  // Counts beyond 10 act as 10. A negative count undoes the positive one: 1.5 / 1.5 = 1.
  EXPECT_EQ(WheelZoomScale(U(1), 12, limits), WheelZoomScale(U(1), 10, limits));
  EXPECT_EQ(WheelZoomScale(U(1), 10, limits), U(5));
  EXPECT_EQ(WheelZoomScale(U(1.5), -3, limits), U(1));
  // No value means the scale would not change: no steps, or already at the limit.
  EXPECT_FALSE(WheelZoomScale(U(1), 0, limits).has_value());
  EXPECT_FALSE(WheelZoomScale(limits.maximum, 2, limits).has_value());
  // The point under the mouse stays: twice the scale halves its distance to the centre.
  EXPECT_EQ(WheelZoomCentre({U(100), U(100)}, {U(120), U(80)}, U(1), U(2)), (FixedPoint{U(110), U(90)}));
}

TEST_F(OutlineZoomTest, FitAnEmptyGlyph) {
  // With no outline the area is 0..500 by 0..800, widened on each side by a tenth of its size, 50
  // and 80.
  FitInput in{kEmptyRect, kEmptyRect, kEmptyRect, kEmptyRect, true, U(500), U(800), U(200)};
  EXPECT_EQ(FitArea(in), (Rect{U(-50), U(-80), U(550), U(880)}));
  // The height now runs from -200 to 800, so its margin grows to 100.
  in.guides_shown = false;
  EXPECT_EQ(FitArea(in), (Rect{U(-50), U(-300), U(550), U(900)}));
  in.outline_box = {U(100), U(0), U(300), U(700)};
  EXPECT_EQ(FitArea(in), (Rect{U(80), U(-70), U(320), U(770)}));
  // The tighter axis decides: 600 / 600 = 1 across, 480 / 960 = 0.5 up.
  const Fit fit = FitAreaInView({U(-50), U(-80), U(550), U(880)}, U(600), U(480));
  EXPECT_EQ(fit.scale, U(0.5));
  EXPECT_EQ(fit.centre, (FixedPoint{U(250), U(400)}));
}

TEST_F(OutlineZoomTest, TitlesSizesAndLayout) {
  EXPECT_EQ(OutlineWindowTitle("Serif", "A", 0x41), "Serif: A[0041]");
  EXPECT_EQ(OutlineWindowTitle("Serif", "uniE123x", -1), "Serif: uniE123x[**]");
  EXPECT_EQ(OutlineWindowTitle("Serif", "g", 0x1F600), "Serif: g[1F600]");
  // A catalogue text with the same conversions is used; one with others is not.
  SetCatalogueLookup([](std::string_view, std::string_view key) -> std::string {
    // The title without a code has another key, so it gets the mismatched text and keeps its
    // built-in form.
    return key == "%s: %s[%.4lX]" ? "%s — %s [%.4lX]" : "%s %d %n";
  });
  EXPECT_EQ(OutlineWindowTitle("Serif", "A", 0x41), "Serif — A [0041]");
  EXPECT_EQ(OutlineWindowTitle("Serif", "A", -1), "Serif: A[**]");

  // Half the given width, but at least 580 by 200: 1000 / 2 = 500 is raised to 580.
  EXPECT_EQ(ProposedOutlineClient(1000, 150).width, 580);
  EXPECT_EQ(ProposedOutlineClient(1400, 150).width, 700);
  EXPECT_EQ(ProposedOutlineClient(1400, 150).height, 200);
  EXPECT_EQ(OutlineMaximumSize(40000, 900, 1920, 1000).width, 32767);
  EXPECT_EQ(OutlineMaximumSize(40000, 900, 1920, 1000).height, 1000);

  // The bars are 17 thick, so the bottom row starts at 600 - 17 = 583; the corner right of 783 and
  // below 583 belongs to no frame.
  const OutlineWindowFrames f = LayOutOutlineWindow(800, 600, 17, 17);
  EXPECT_EQ(f.info, (Rect{0, 0, 800, 54}));
  EXPECT_EQ(f.lock, (Rect{0, 583, 42, 600}));
  EXPECT_EQ(f.horizontal_bar, (Rect{42, 583, 783, 600}));
  EXPECT_EQ(f.vertical_bar, (Rect{783, 54, 800, 583}));
}

}  // namespace
