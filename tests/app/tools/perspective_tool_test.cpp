// The perspective tool on the edit tests' glyph, driven through its messages as the outline
// view sends them: a vertical drag tilts the glyph about the horizontal line through the
// click and projects it from the stored viewing distance, as one undoable command; the
// expected points are worked out here from the rotation and the projection by hand.
#include "app/tools/perspective_tool.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/facts/fact_names.h"
#include "app/tools/tool_framework.h"
#include "app/undo/commands.h"
#include "model/document/doc_manager.h"
#include "postscript/graphics/graphics_state.h"
#include "runtime/core/failure.h"
#include "runtime/numeric/em_units.h"
#include "runtime/numeric/matrix4.h"
#include "runtime/numeric/rect_ops.h"
#include "tests/app/tools/editing_tools_fixture.h"
#include "tests/model/edit/edit_test_support.h"

namespace {

namespace ef = edit_fixture;
using app::tools::GetPerspectiveToolState;

class PerspectiveToolTest : public EditingToolsTest {
 protected:
  void SetUp() override {
    EditingToolsTest::SetUp();
    SelectTheGlyph();
    SetToolModifierSource([] { return 0u; });
    tool_ = NewTool(kClassRotate3DTool, kNullObject);
  }
  void TearDown() override {
    SendFree(tool_);
    EditingToolsTest::TearDown();
  }
  void Drag(double x0, double y0, double x1, double y1) {
    Send(tool_, kMsgToolBegin, ef::U(x0), ef::U(y0), manager_, 1);
    Send(tool_, kMsgToolMoved, ef::U(x1), ef::U(y1), manager_);
    Send(tool_, kMsgToolEnd, manager_);
  }
  int16_t LastCommandNumber() {
    const ObjRef command = DMCmdStkGetUndoCmd(manager_);
    return command != kNullObject ? app::undo::CmdGetNumber(command) : -1;
  }
  ObjRef tool_ = kNullObject;
};

// Where a point of the glyph goes for a vertical drag of dy from s, with the default
// settings (distance 125 units, centred on the click): turned by dy degrees (in internal
// units) about the horizontal line through s, so that it rises towards the viewer by
// (y - s.y)·sin, then divided by the weight 1 + depth / distance about s.
FixedPoint Expected(double x, double y, double sx, double sy, double dy) {
  const double a = FixedToDouble(FontToInternalUnits(ef::U(dy))) * std::acos(-1.0) / 180.0;
  const double depth = (y - sy) * std::sin(a);
  const double w = 1.0 + depth / 125.0;
  return {ef::U(sx + (x - sx) / w), ef::U(sy + (y - sy) * std::cos(a) / w)};
}

void ExpectNear(FixedPoint got, FixedPoint want) {
  EXPECT_NEAR(got.x, want.x, 64) << "x " << FixedToDouble(got.x) << " want " << FixedToDouble(want.x);
  EXPECT_NEAR(got.y, want.y, 64) << "y " << FixedToDouble(got.y) << " want " << FixedToDouble(want.y);
}

// Nothing selected: the whole glyph turns; the points on the axis stay, the top edge comes
// nearer and so grows and moves; undo puts everything back.
TEST_F(PerspectiveToolTest, AVerticalDragTiltsTheWholeGlyphAsOneUndoableCommand) {
  ASSERT_LT(Expected(300, 300, 200, 100, 20).y, ef::U(290));  // the drag is no near-identity
  Drag(200, 100, 200, 120);
  EXPECT_EQ(LastCommandNumber(), app::tools::kTransformCommandNumber);
  EXPECT_TRUE(GetPerspectiveToolState(tool_).whole_glyph);
  ExpectNear(ef::OnCurve(glyph.character, 0), {ef::U(100), ef::U(100)});
  ExpectNear(ef::OnCurve(glyph.character, 1), {ef::U(300), ef::U(100)});
  ExpectNear(ef::OnCurve(glyph.character, 2), Expected(300, 300, 200, 100, 20));
  ExpectNear(ef::OnCurve(glyph.character, 3), Expected(100, 300, 200, 100, 20));
  app::undo::DMCmdUndoIt(manager_);
  EXPECT_EQ(ef::OnCurve(glyph.character, 2), (FixedPoint{ef::U(300), ef::U(300)}));
}

// With a point selected only that point moves; a click without a drag changes nothing.
TEST_F(PerspectiveToolTest, OnlyTheSelectionMovesAndAClickMakesNoCommand) {
  Drag(200, 100, 200, 100);
  EXPECT_EQ(LastCommandNumber(), -1);
  ef::Select(glyph.character, {2});
  Drag(200, 100, 200, 120);
  EXPECT_FALSE(GetPerspectiveToolState(tool_).whole_glyph);
  ExpectNear(ef::OnCurve(glyph.character, 2), Expected(300, 300, 200, 100, 20));
  EXPECT_EQ(ef::OnCurve(glyph.character, 3), (FixedPoint{ef::U(100), ef::U(300)}));
}

// The feedback while dragging, for a tilt of the square's top edge (triples 2 and 3) by 20
// degrees about the line y = 100 through the click (200, 100), on a view of half a pixel per
// unit whose 200 pixels show 0..400 on both axes: the axis runs up from the click to the
// farther visible corner, 360.555 units away (to (400, 400)); the moved edge and the
// segments at it are drawn through the perspective; the glyph and the undo stack stay.
TEST_F(PerspectiveToolTest, TheFeedbackDrawsTheAxisTheTiltedSelectionAndTheCentre) {
  SetViewScale(kFixedOne / 2);
  ef::Select(glyph.character, {2, 3});
  Send(tool_, kMsgToolBegin, ef::U(200), ef::U(100), manager_, 1);
  Send(tool_, kMsgToolMoved, ef::U(200), ef::U(120), manager_);
  Rect drawn = kEmptyRect;
  Send(tool_, kMsgToolGrafFeedback, manager_, 0, &drawn);
  cairo_surface_write_to_png(canvas->Surface(), (::testing::TempDir() + "perspective_feedback.png").c_str());

  const FixedPoint top_right = Expected(300, 300, 200, 100, 20), top_left = Expected(100, 300, 200, 100, 20);
  const double axis_end = 100 + std::hypot(200.0, 300.0);
  // The area reaches the axis end and the square's bottom corners, grown by a marker's size
  // (a few pixels, here a dozen units or so).
  EXPECT_GE(drawn.bottom, ef::U(axis_end));
  EXPECT_LT(drawn.bottom, ef::U(axis_end + 24));
  EXPECT_LE(drawn.left, ef::U(100));
  EXPECT_GT(drawn.left, ef::U(100 - 24));
  EXPECT_GE(drawn.right, ef::U(300));
  EXPECT_LT(drawn.right, ef::U(300 + 24)) << "the curve and the component do not move";
  EXPECT_LE(drawn.top, ef::U(100));
  EXPECT_LT(top_left.x, ef::U(150));  // the tilted edge narrows towards the axis
  EXPECT_GT(top_right.x, ef::U(250));

  // Ink where the axis, the centre mark and the moved edge's middle are.
  const auto inked = [&](double x, double y) {
    FixedPoint d{};
    graphics::GTransformPoint(ef::U(x), ef::U(y), d);
    return canvas->PixelAt(d.x >> 16, d.y >> 16) != 0xFFFFFF;
  };
  EXPECT_TRUE(inked(200, 100)) << "the centre mark";
  EXPECT_TRUE(inked(200, 350)) << "the axis";
  EXPECT_TRUE(inked(170, FixedToDouble(top_left.y))) << "the moved edge";
  EXPECT_FALSE(inked(170, 300)) << "the edge where it was is not drawn";

  EXPECT_EQ(ef::OnCurve(glyph.character, 2), (FixedPoint{ef::U(300), ef::U(300)}));
  EXPECT_EQ(LastCommandNumber(), -1);
  Send(tool_, kMsgToolEnd, manager_);
  ExpectNear(ef::OnCurve(glyph.character, 2), top_right);
}

// Ten ems (10,000 units here) is the edge of the edit area, judged on where the transform
// puts the glyph. Zoomed out to 1/40 pixel per unit the feedback's axis line reaches 100 +
// 11,172 units up (to the corner (8,000, 8,000)), yet the 20-degree tilt keeps the glyph
// near and goes through. A tilt of 38 degrees the other way brings the top edge close to the
// viewer (weight 1 − 200·sin 38° / 125 ≈ 0.015), so that it lands about 10,700 units up: that
// release is refused with 12060 before any command is made, even with no feedback drawn.
TEST_F(PerspectiveToolTest, ATiltThatCarriesTheGlyphBeyondTenEmsIsRefusedWithNoCommand) {
  ef::Select(glyph.character, {2, 3});
  const auto drag = [&](Fixed scale, double to_y, bool feedback) {
    SetViewScale(scale);
    Send(tool_, kMsgToolBegin, ef::U(200), ef::U(100), manager_, 1);
    Send(tool_, kMsgToolMoved, ef::U(200), ef::U(to_y), manager_);
    Rect drawn = kEmptyRect;
    if (feedback) Send(tool_, kMsgToolGrafFeedback, manager_, 0, &drawn);
    int16_t failure = 0;
    TryWithFrame([&] { Send(tool_, kMsgToolEnd, manager_); }, [&](int16_t code, int32_t) { failure = code; });
    return failure;
  };
  ASSERT_GT(Expected(300, 300, 200, 100, -38).y, ef::U(10000));
  EXPECT_EQ(drag(kFixedOne, 62, false), kErrTransformRange);
  EXPECT_EQ(LastCommandNumber(), -1);
  EXPECT_EQ(ef::OnCurve(glyph.character, 2), (FixedPoint{ef::U(300), ef::U(300)}));
  EXPECT_EQ(drag(kFixedOne / 40, 120, true), 0);
  EXPECT_EQ(LastCommandNumber(), app::tools::kTransformCommandNumber);
}

// A tilt of 40 degrees the other way brings the top of the glyph behind the viewer (weight
// 1 − 200·sin 40° / 125 < 0): the mapping cannot place those points, which ends the glyph's
// feedback without a message, and the mapping's range errors are quiet again afterwards.
TEST_F(PerspectiveToolTest, PointsTheMappingCannotPlaceEndTheFeedbackQuietly) {
  Send(tool_, kMsgToolBegin, ef::U(200), ef::U(100), manager_, 1);
  Send(tool_, kMsgToolMoved, ef::U(200), ef::U(60), manager_);
  Rect drawn = kEmptyRect;
  int16_t failure = 0;
  TryWithFrame([&] { Send(tool_, kMsgToolGrafFeedback, manager_, 0, &drawn); },
               [&](int16_t code, int32_t) { failure = code; });
  EXPECT_EQ(failure, 0);
  EXPECT_FALSE(TransformSetRaiseOnRangeError(false)) << "raising is switched off again";
  EXPECT_TRUE(RectContainsPoint(drawn, ef::U(200), ef::U(100))) << "the centre is still marked";
}

// The info bar: while dragging, the start, the pointer and the two raw drag distances that
// become the angles; when the button comes up, the plain position.
std::vector<std::string> info_calls;
intptr_t RecordPosition(uint32_t, MessageArgs a) {
  info_calls.push_back("position " + std::to_string(a.Int(0) >> 16) + " " + std::to_string(a.Int(1) >> 16));
  return 0;
}
intptr_t RecordDoubleAngle(uint32_t, MessageArgs a) {
  std::string call = "angles";
  for (int i = 0; i < 6; ++i) call += " " + std::to_string(a.Int(i) >> 16);
  info_calls.push_back(call);
  return 0;
}

TEST_F(PerspectiveToolTest, TheInfoBarShowsTheStartThePointerAndTheTwoDragDistances) {
  DefineMethod(kClassInfoView, kMsgTIShowPosition, RecordPosition);
  DefineMethod(kClassInfoView, kMsgTIShowDoubleAngle, RecordDoubleAngle);
  const ObjRef info = ObjectNew(kClassInfoView);
  info_calls.clear();
  Send(tool_, kMsgToolBegin, ef::U(200), ef::U(100), manager_, 1);
  Send(tool_, kMsgToolMoved, ef::U(230), ef::U(140), manager_);
  Send(tool_, kMsgToolInfoFeedback, info, kNullObject);
  Send(tool_, kMsgToolInfoFeedback, info, app::facts::FactName(app::facts::Fact::kTrackUp));
  EXPECT_EQ(info_calls, (std::vector<std::string>{"angles 200 100 230 140 40 -30", "position 230 140"}));
  ObjectFree(info);
  DefineMethod(kClassInfoView, kMsgTIShowPosition, nullptr);
  DefineMethod(kClassInfoView, kMsgTIShowDoubleAngle, nullptr);
}

}  // namespace
