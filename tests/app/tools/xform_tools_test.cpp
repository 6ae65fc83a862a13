// The rotate, reflect, scale and shear tools on the edit tests' glyph, driven through their
// messages as the outline view sends them: the drag matrices, the Shift constraints, one
// undoable command per drag over the selection or the whole glyph, and the edit area.
#include "app/tools/xform_tools.h"

#include <gtest/gtest.h>

#include "app/tools/tool_framework.h"
#include "app/undo/commands.h"
#include "model/document/doc_manager.h"
#include "runtime/core/failure.h"
#include "runtime/numeric/matrix4.h"
#include "runtime/numeric/xform.h"
#include "tests/app/tools/editing_tools_fixture.h"
#include "tests/model/edit/edit_test_support.h"

namespace {

namespace ef = edit_fixture;
using app::tools::XformDragMatrix;

FixedPoint Map(const XformRecord& m, double x, double y) {
  FixedPoint out{};
  XformPoint(m, ef::U(x), ef::U(y), out);
  return out;
}

void ExpectNear(FixedPoint got, double x, double y, double tolerance = 0.01) {
  EXPECT_NEAR(FixedToDouble(got.x), x, tolerance);
  EXPECT_NEAR(FixedToDouble(got.y), y, tolerance);
}

// Each drag from (100, 100) and where it sends the point (150, 120).
TEST(XformDragMatrix, EachToolTurnsADragIntoItsMatrixAboutTheStart) {
  struct Case {
    const char* name;
    ClassId tool;
    double cx, cy;  // the pointer
    double x, y;    // where (150, 120) goes
  };
  const Case cases[] = {
      {"scale +31.25 doubles", kClassScaleTool, 131.25, 131.25, 200, 140},
      {"scale -31.25 flattens to 0", kClassScaleTool, 68.75, 100, 100, 120},
      {"shear 42 is a factor of 1", kClassShearTool, 142, 100, 170, 120},
      {"shear 42 upwards", kClassShearTool, 100, 142, 150, 170},
      {"rotate straight up is +90", kClassRotateTool, 100, 180, 80, 150},
      {"rotate straight down is -90", kClassRotateTool, 100, 20, 120, 50},
      {"reflect on the start is the vertical axis", kClassReflectTool, 100, 100, 50, 120},
      {"reflect at 0 degrees", kClassReflectTool, 200, 100, 150, 80},
      {"reflect at 45 degrees", kClassReflectTool, 200, 200, 120, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XformRecord m{};
    XformDragMatrix(c.tool, {ef::U(100), ef::U(100)}, {ef::U(c.cx), ef::U(c.cy)}, m);
    ExpectNear(Map(m, 150, 120), c.x, c.y, 0.02);
    ExpectNear(Map(m, 100, 100), 100, 100, 0.02);
  }
  EXPECT_EQ(app::tools::ScaleDragFactors({0, 0}, {ef::U(31.25), ef::U(-31.25)}).x, 2 * kFixedOne);
  EXPECT_EQ(app::tools::ScaleDragFactors({0, 0}, {ef::U(31.25), ef::U(-31.25)}).y, 0);
  EXPECT_EQ(app::tools::ShearDragFactors({0, 0}, {ef::U(42), 0}).x, kFixedOne);
  EXPECT_EQ(app::tools::XformDragAngle(kClassRotateTool, {0, 0}, {0, ef::U(5)}), 90 * kFixedOne);
  EXPECT_EQ(app::tools::XformDragAngle(kClassRotateTool, {0, 0}, {0, ef::U(-5)}), -90 * kFixedOne);
  EXPECT_EQ(app::tools::XformDragAngle(kClassReflectTool, {0, 0}, {0, 0}), 90 * kFixedOne);
}

class XformToolTest : public EditingToolsTest {
 protected:
  void SetUp() override {
    EditingToolsTest::SetUp();
    SelectTheGlyph();
    SetToolModifierSource([this] { return modifiers_; });
  }
  void TearDown() override {
    for (ObjRef t : tools_) SendFree(t);
    EditingToolsTest::TearDown();
  }
  ObjRef Tool(ClassId cls) {
    tools_.push_back(NewTool(cls, kNullObject));
    return tools_.back();
  }
  int16_t Drag(ObjRef tool, double x0, double y0, double x1, double y1) {
    int16_t failure = 0;
    TryWithFrame(
        [&] {
          Send(tool, kMsgToolBegin, ef::U(x0), ef::U(y0), manager_, 1);
          Send(tool, kMsgToolMoved, ef::U(x1), ef::U(y1), manager_);
          Send(tool, kMsgToolEnd, manager_);
        },
        [&](int16_t code, int32_t) { failure = code; });
    return failure;
  }
  int UndoDepth() {
    int n = 0;
    for (ObjRef c = DMCmdStkGetUndoCmd(manager_); c != kNullObject && n < 8; c = DMCmdStkGetUndoCmd(manager_)) {
      app::undo::DMCmdUndoIt(manager_);
      ++n;
    }
    for (int i = 0; i < n; ++i) app::undo::DMCmdRedoIt(manager_);
    return n;
  }
  std::vector<FixedPoint> Points() {
    std::vector<FixedPoint> p;
    for (int i = 0; i < 4; ++i) p.push_back(ef::OnCurve(glyph.character, i));
    return p;
  }
  uint32_t modifiers_ = 0;
  std::vector<ObjRef> tools_;
};

// Nothing selected: the whole glyph turns a quarter about the click, as one "Transform"
// command; undo gives back the very same points and redo repeats the turn.
TEST_F(XformToolTest, ARotateDragTurnsTheWholeGlyphAsOneUndoableCommand) {
  const std::vector<FixedPoint> before = Points();
  const ObjRef rotate = Tool(kClassRotateTool);
  ASSERT_EQ(Drag(rotate, 200, 200, 200, 260), 0);
  EXPECT_TRUE(app::tools::GetXformToolState(rotate).whole_glyph);
  EXPECT_EQ(UndoDepth(), 1);
  ExpectNear(ef::OnCurve(glyph.character, 0), 300, 100);
  ExpectNear(ef::OnCurve(glyph.character, 2), 100, 300);
  ExpectNear(ef::OnCurve(glyph.character, 3), 100, 100);
  const std::vector<FixedPoint> turned = Points();
  app::undo::DMCmdUndoIt(manager_);
  EXPECT_EQ(Points(), before);
  app::undo::DMCmdRedoIt(manager_);
  EXPECT_EQ(Points(), turned);
}

// With a point selected only the selection scales; a click without moving makes no command.
TEST_F(XformToolTest, OnlyTheSelectionScalesAndAClickMakesNoCommand) {
  const ObjRef scale = Tool(kClassScaleTool);
  ASSERT_EQ(Drag(scale, 200, 200, 200, 200), 0);
  EXPECT_EQ(UndoDepth(), 0);
  ef::Select(glyph.character, {2});
  ASSERT_EQ(Drag(scale, 100, 100, 131.25, 131.25), 0);
  EXPECT_FALSE(app::tools::GetXformToolState(scale).whole_glyph);
  ExpectNear(ef::OnCurve(glyph.character, 2), 500, 500);
  ExpectNear(ef::OnCurve(glyph.character, 1), 300, 100);
  EXPECT_EQ(UndoDepth(), 1);
}

// Shift snaps the rotate and scale pointer to 45-degree steps about the centre; the reflect
// tool snaps without Shift and is free with it.
TEST_F(XformToolTest, ShiftSnapsTheDragToFortyFiveDegreesExceptForTheReflectTool) {
  struct Case {
    ClassId tool;
    uint32_t modifiers;
    bool snapped;
  };
  for (const Case& c : {Case{kClassRotateTool, 0, false}, Case{kClassRotateTool, kToolShift, true},
                        Case{kClassReflectTool, 0, true}, Case{kClassReflectTool, kToolShift, false}}) {
    modifiers_ = c.modifiers;
    const ObjRef tool = Tool(c.tool);
    Send(tool, kMsgToolBegin, ef::U(0), ef::U(0), manager_, 1);
    Send(tool, kMsgToolMoved, ef::U(100), ef::U(10), manager_);
    const FixedPoint p = GetToolPoints(tool).current;
    EXPECT_EQ(p.y == 0, c.snapped) << "class " << c.tool << " modifiers " << c.modifiers;
  }
}

// The edit area is checked on where the matrix really puts the glyph, with no feedback drawn
// at all: a scale that carries it beyond ten ems is refused with 12060 and changes nothing.
TEST_F(XformToolTest, AScaleBeyondTenEmsIsRefusedWithTheGlyphUntouched) {
  const std::vector<FixedPoint> before = Points();
  const ObjRef scale = Tool(kClassScaleTool);
  EXPECT_EQ(Drag(scale, 0, 0, 1250, 0), kErrTransformRange);  // × 41 in x: 300 → 12,300
  EXPECT_EQ(Points(), before);
  EXPECT_EQ(UndoDepth(), 0);
  EXPECT_EQ(Drag(scale, 0, 0, 250, 0), 0);  // × 9: the curve's 650 becomes 5,850
  EXPECT_EQ(UndoDepth(), 1);
}

// While the remembered transformation is active the drag's matrix is appended to it, so that
// Duplicate repeats the turn.
TEST_F(XformToolTest, TheDragIsAddedToTheActiveRememberedTransformation) {
  XformRecord start = IdentityXform;
  uint8_t active = 1;
  DMGetSetXForm(manager_, &start, &active, false);
  const ObjRef shear = Tool(kClassShearTool);
  ASSERT_EQ(Drag(shear, 0, 0, 42, 0), 0);
  XformRecord remembered{};
  DMGetSetXForm(manager_, &remembered, &active, true);
  ExpectNear(Map(remembered, 10, 20), 30, 20);
}

}  // namespace
