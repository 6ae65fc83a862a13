// The view tools' arithmetic: where a magnifier click, drag or Control-click zooms to within
// the view's limits, the ruler's ends under Shift and Alt, its label text, and where its
// label goes beside the pointer, flipping at the edges of the visible area.
#include "app/tools/view_tools.h"

#include <gtest/gtest.h>

#include "app/tools/tool_framework.h"
#include "runtime/numeric/em_units.h"
#include "tests/model/edit/edit_test_support.h"

namespace {

namespace ef = edit_fixture;
using app::tools::MagnifyRequest;
using app::tools::MagnifyTarget;

// Limits 0.5 to 16 with step 2; the view shows x 0..400, y 0..300 at scale `current`.
MagnifyRequest Request(double current, bool zoom_in, double x0, double y0, double x1, double y1) {
  MagnifyRequest r;
  r.limits.minimum = {kFixedOne / 2, kFixedOne / 2};
  r.limits.current = {ef::U(current), ef::U(current)};
  r.limits.maximum = {16 * kFixedOne, 16 * kFixedOne};
  r.limits.step = 2 * kFixedOne;
  r.visible = {0, 0, ef::U(400), ef::U(300)};
  r.hit = {ef::U(2), ef::U(2)};
  r.zoom_in = zoom_in;
  r.start = {ef::U(x0), ef::U(y0)};
  r.current = {ef::U(x1), ef::U(y1)};
  return r;
}

TEST(MagnifyTarget, ClicksDragsAndControlZoomWithinTheLimits) {
  struct Case {
    const char* name;
    MagnifyRequest request;
    double scale;  // 0: no zoom
    double cx, cy;
  };
  MagnifyRequest control_in = Request(2, true, 50, 60, 50, 60), control_out = Request(2, false, 50, 60, 50, 60);
  control_in.to_limit = control_out.to_limit = true;
  const Case cases[] = {
      {"a click doubles about the click", Request(2, true, 50, 60, 50, 60), 4, 50, 60},
      {"a zoom-out click halves", Request(2, false, 50, 60, 50, 60), 1, 50, 60},
      {"a drag within the hit distance is a click", Request(2, true, 50, 60, 51.5, 61.5), 4, 51.5, 61.5},
      {"no further than the maximum", Request(16, true, 50, 60, 50, 60), 0, 0, 0},
      {"a click near the maximum stops at it", Request(12, true, 50, 60, 50, 60), 16, 50, 60},
      {"no further than the minimum", Request(0.5, false, 50, 60, 50, 60), 0, 0, 0},
      {"Control zooms in to the maximum", control_in, 16, 50, 60},
      {"Control zooms out to the minimum", control_out, 0.5, 50, 60},
      {"a rectangle a quarter of the view zooms four times onto it", Request(2, true, 100, 100, 200, 175), 8, 150, 137.5},
      {"zooming out to a rectangle shows the view where the rectangle was", Request(2, false, 100, 100, 200, 175), 0.5, 400,
       200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto zoom = MagnifyTarget(c.request);
    ASSERT_EQ(zoom.has_value(), c.scale != 0);
    if (!zoom) continue;
    EXPECT_NEAR(FixedToDouble(zoom->scale), c.scale, 0.001);
    EXPECT_NEAR(FixedToDouble(zoom->centre.x), c.cx, 0.01);
    EXPECT_NEAR(FixedToDouble(zoom->centre.y), c.cy, 0.01);
  }
}

TEST(MagnifyTarget, TheEmptyLensShowsAtTheLimitOfItsDirection) {
  app::tools::ViewScaleLimits l = Request(16, true, 0, 0, 0, 0).limits;
  EXPECT_FALSE(app::tools::MagnifyCanZoom(l, true));
  EXPECT_TRUE(app::tools::MagnifyCanZoom(l, false));
  l.current = l.minimum;
  EXPECT_TRUE(app::tools::MagnifyCanZoom(l, true));
  EXPECT_FALSE(app::tools::MagnifyCanZoom(l, false));
}

// 100 units measure 100.000 (em and user em equal); Alt measures from the pointer mirrored
// through the anchor, so 50 units from it show 100.000 too; Shift keeps the ruler level.
TEST(Ruler, EndsAndLabelUnderShiftAndAlt) {
  SetFontUnitsScale(ef::U(1000));
  SetInternalUnitsScale(ef::U(1000));
  struct Case {
    uint32_t modifiers;
    double px, py;
    double sx, sy, ex, ey;
    const char* label;
  };
  const Case cases[] = {
      {0, 100, 0, 0, 0, 100, 0, "100.000"},
      {kToolAlt, 50, 0, -50, 0, 50, 0, "100.000"},
      {kToolShift, 100, 8, 0, 0, 100, 0, "100.000"},
      {0, 30, 40, 0, 0, 30, 40, "50.000"},
  };
  for (const Case& c : cases) {
    FixedPoint s{}, e{};
    app::tools::RulerEnds({0, 0}, {ef::U(c.px), ef::U(c.py)}, c.modifiers, s, e);
    EXPECT_EQ(s, (FixedPoint{ef::U(c.sx), ef::U(c.sy)})) << c.modifiers;
    EXPECT_EQ(e, (FixedPoint{ef::U(c.ex), ef::U(c.ey)})) << c.modifiers;
    EXPECT_EQ(app::tools::RulerLabelText(FixedLength(e.x - s.x, e.y - s.y)), c.label);
  }
  // In a font of 2048 units to the user's 1000 the label shows user units.
  SetFontUnitsScale(ef::U(2048));
  EXPECT_EQ(app::tools::RulerLabelText(ef::U(2048)), "1000.000");
  ResetEmUnitScales();
}

// The view shows x 0..400, y 0..300 at one unit per pixel; the label is 40 wide and 13 high.
TEST(Ruler, TheLabelFlipsToTheOtherSideOfThePointerAtTheEdges) {
  app::tools::RulerLabelSizes z{ef::U(20), ef::U(6.5), ef::U(30), ef::U(15), ef::U(1)};
  const Rect visible{0, 0, ef::U(400), ef::U(300)};
  struct Case {
    const char* name;
    double sx, sy, cx, cy;
    double px, py;
  };
  const Case cases[] = {
      {"rightwards in the open: beyond the pointer and a step right", 100, 150, 200, 150, 245, 150},
      {"rightwards at the right edge: back to the left of the pointer", 100, 150, 370, 150, 340, 150},
      {"leftwards in the open: beyond the pointer", 300, 150, 200, 150, 170, 150},
      {"leftwards at the left edge: to the right of the pointer", 300, 150, 30, 150, 45, 150},
      {"upwards at the top edge: below the pointer", 200, 100, 200, 280, 200, 250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FixedPoint p =
        app::tools::RulerLabelCentre({ef::U(c.sx), ef::U(c.sy)}, {ef::U(c.cx), ef::U(c.cy)}, visible, z);
    EXPECT_NEAR(FixedToDouble(p.x), c.px, 0.01);
    EXPECT_NEAR(FixedToDouble(p.y), c.py, 0.01);
  }
}

}  // namespace
