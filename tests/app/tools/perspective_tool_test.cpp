// The perspective tool on the edit tests' glyph, driven through its messages as the outline
// view sends them: a vertical drag tilts the glyph about the horizontal line through the
// click and projects it from the stored viewing distance, as one undoable command; the
// expected points are worked out here from the rotation and the projection by hand.
#include "app/tools/perspective_tool.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/tools/tool_framework.h"
#include "app/undo/commands.h"
#include "model/document/doc_manager.h"
#include "runtime/numeric/em_units.h"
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

}  // namespace
