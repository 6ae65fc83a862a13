/*
 * Sends tools the messages of a drag and reads back their points and flags, then checks hit
 * tolerance, tool defaults, the instances made at start-up and the queries that count selected
 * components and points. Inputs reach the tools through shared state, namely the table behind
 * TestPrefs, the view scale and the modifier source, so a test sets these before the message that
 * reads them. In a drag, ToolBegin fixes the start and later ToolMoved messages pick up modifier
 * changes.
 */
#include <set>
#include <string>

#include "app/tools/selection_queries.h"
#include "app/tools/tool_framework.h"
#include "runtime/core/message_numbers.h"
#include "model/paths/comp_path.h"
#include "model/paths/cubic_path.h"
#include "model/paths/path_messages.h"
#include "runtime/collections/mlist.h"
#include "runtime/numeric/rect_ops.h"
#include "runtime/numeric/xform.h"
#include "tests/app/tools/tools_test_support.h"

namespace {

using ToolFrameworkTest = ToolsTest;

// The tolerance is the snap distance in pixels divided by the view scale. With kPrefSnapToPoints
// unset, which reads as 0, the argument true gives 1.5 instead of 3, while false still gives the
// full distance.
TEST_F(ToolFrameworkTest, HitToleranceIsCappedWhileSnapToPointsIsOff) {
  SetViewScale(kFixedOne);
  TestPrefs()[kPrefSnapDistance] = 3;
  EXPECT_EQ(ToolHitTolerance(true), U(1.5));
  EXPECT_EQ(ToolHitTolerance(false), U(3));
  TestPrefs()[kPrefSnapToPoints] = 1;
  EXPECT_EQ(ToolHitTolerance(true), U(3));
  // Four pixels a unit: two pixels are half a unit.
  SetViewScale(U(4));
  TestPrefs()[kPrefSnapDistance] = 2;
  EXPECT_EQ(ToolHitTolerance(false), U(0.5));
  EXPECT_EQ(ToolHitTolerancePoint(), (FixedPoint{U(0.5), U(0.5)}));
}

// A fine drag moves the point one unit for every two pixels from its anchor and rounds to whole
// units: from (20, 0), offsets of 10 and -7 give (25, -4). The first move that sees Control sets
// the anchor under the pointer, so nothing jumps, and pressing Control again takes a new anchor at
// 50.
TEST_F(ToolFrameworkTest, ControlFineDragTakesItsAnchorWhereControlWasPressed) {
  SetViewScale(kFixedOne);
  uint32_t modifiers = 0;
  SetToolModifierSource([&] { return modifiers; });
  const ObjRef tool = Retain(NewTool(kClassSelectTool, kNullObject));
  auto current = [&] { return GetToolPoints(tool).current; };

  Send(tool, kMsgToolBegin, U(0), U(0), kNullObject, 1);
  EXPECT_EQ(LastClickPoint(), (FixedPoint{0, 0}));
  EXPECT_TRUE(ToolGetFlags(tool) & kToolJustBegun);
  Send(tool, kMsgToolMoved, U(10), U(0), kNullObject);
  EXPECT_EQ(current(), (FixedPoint{U(10), 0}));
  EXPECT_FALSE(ToolGetFlags(tool) & kToolJustBegun);

  modifiers = kToolControl;  // pressed mid-drag: no jump
  Send(tool, kMsgToolMoved, U(20), U(0), kNullObject);
  EXPECT_EQ(current(), (FixedPoint{U(20), 0}));
  EXPECT_TRUE(ToolGetFlags(tool) & kToolFineDrag);
  Send(tool, kMsgToolMoved, U(30), U(-7), kNullObject);  // 10 and -7 pixels: 5 and -3.5 units
  EXPECT_EQ(current(), (FixedPoint{U(25), U(-4)}));
  EXPECT_EQ(GetToolPoints(tool).previous, (FixedPoint{U(20), 0}));

  modifiers = 0;
  Send(tool, kMsgToolMoved, U(40), U(0), kNullObject);
  EXPECT_FALSE(ToolGetFlags(tool) & kToolFineDrag);
  EXPECT_EQ(current(), (FixedPoint{U(40), 0}));
  modifiers = kToolControl;
  Send(tool, kMsgToolMoved, U(50), U(0), kNullObject);
  EXPECT_EQ(ToolFineAnchor(tool), (FixedPoint{U(50), 0}));
  EXPECT_EQ(GetToolPoints(tool).start, (FixedPoint{0, 0}));
  EXPECT_EQ(GetToolPoints(tool).modifiers, kToolControl);

  // ToolUp rewrites the points but not the last click.
  Send(tool, kMsgToolUp, U(70), U(70), kNullObject);
  EXPECT_EQ(GetToolPoints(tool).start, (FixedPoint{U(70), U(70)}));
  EXPECT_EQ(LastClickPoint(), (FixedPoint{0, 0}));
  Release(tool);
}

// Control is already down at ToolBegin, so the click is the anchor. At two pixels a unit the
// halved 6 pixels are 3 units, which is where a plain drag would land too; the flag tells the two
// apart.
TEST_F(ToolFrameworkTest, ControlAtTheClickStartsTheFineDragThere) {
  SetViewScale(U(2));
  SetToolModifierSource([] { return kToolControl; });
  const ObjRef tool = Retain(NewTool(kClassRotateTool, kNullObject));
  Send(tool, kMsgToolBegin, U(100), U(100), kNullObject, 1);
  EXPECT_TRUE(ToolGetFlags(tool) & kToolFineDrag);
  Send(tool, kMsgToolMoved, U(103), U(100), kNullObject);  // 6 pixels: 3 units
  EXPECT_EQ(GetToolPoints(tool).current, (FixedPoint{U(103), U(100)}));
  Release(tool);
}

TEST_F(ToolFrameworkTest, BaseClassDefaults) {
  const ObjRef bitmap_tool = Retain(NewTool(kClassPencilTool, kNullObject));
  EXPECT_FALSE(IsKindOf(bitmap_tool, kClassControlTool));
  EXPECT_EQ(Send(bitmap_tool, kMsgToolWantsAutoscroll), 1);
  EXPECT_EQ(Send(bitmap_tool, kMsgToolWantsErase), 1);
  EXPECT_EQ(Send(bitmap_tool, kMsgToolDoesntWantBuffers), 0);
  EXPECT_EQ(Send(bitmap_tool, kMsgToolDrawsHandles), 1);
  TestPrefs()[kPrefShowPointsWhileDragging] = 1;
  EXPECT_EQ(Send(bitmap_tool, kMsgToolDrawsHandles), 0);
  Rect r{};
  Send(bitmap_tool, kMsgToolGrafFeedback, kNullObject, 0, &r);
  EXPECT_EQ(r, kEmptyRect);
  Release(bitmap_tool);
  // The tree under Tool holds 36 classes.
  const ObjRef tree = DescendantClasses(kClassTool);
  // The handle holds two bytes for each class, so half its size is the count.
  EXPECT_EQ(HandleSize(tree) / 2, 36);
  DisposeHandle(tree);
}

TEST_F(ToolFrameworkTest, StartUpMakesEveryToolWithItsCursor) {
  // A multiset keeps repeated requests, so five for the same cursor name can be counted. A null
  // cursor does not stop an instance being made.
  std::multiset<std::string> asked;
  MakeToolInstances([&](const char* name) {
    asked.insert(name);
    return kNullObject;
  });
  EXPECT_EQ(ToolInstanceCount(), 32);
  EXPECT_EQ(ToolGetFlags(ToolInstance(kClassArcTool)), kToolArcFlag);
  EXPECT_EQ(ToolPointKinds(kClassPenTool), 536);
  EXPECT_EQ(ToolPointKinds(kClassConnectorTool), 4);
  // The second argument selects the other instance of a class that has two; for the magnify tool
  // only the first carries kToolZoomIn.
  EXPECT_NE(ToolInstance(kClassMagnifyTool, true), kNullObject);
  EXPECT_TRUE(ToolGetFlags(ToolInstance(kClassMagnifyTool)) & kToolZoomIn);
  EXPECT_FALSE(ToolGetFlags(ToolInstance(kClassMagnifyTool, true)) & kToolZoomIn);
  EXPECT_NE(ToolInstance(kClassBMMagnifyTool, true), kNullObject);
  EXPECT_EQ(asked.count("MagnifyEmpty"), 1u);
  EXPECT_EQ(asked.count("star"), 5u);
  // Made again: the old instances are released, the count stays.
  MakeToolInstances([](const char*) { return kNullObject; });
  EXPECT_EQ(ToolInstanceCount(), 32);
}

TEST_F(ToolFrameworkTest, SelectionQueries) {
  // Components 0 to 4 with 1 and 3 selected.
  const ObjRef composite = Retain(NewCompPath());
  const ObjRef list = CompPathList(composite);
  for (int i = 0; i < 5; ++i) {
    const ObjRef comp = NewCharComp(kNullObject, IdentityXform, 65 + i);
    Send(comp, kMsgSetUserPathFlags, (i == 1 || i == 3) ? 1 : 0);
    MListInsLast(list, comp);
  }
  const ObjRef open = ObjectNew(kClassCubicPath);
  PathMoveto(open, 0, 0);
  PathLineto(open, U(10), 0);
  PathLineto(open, U(10), U(10));
  PathClose(open);
  // PathClose has closed this path despite the variable's name, so it counts under closed_paths,
  // and the composite's counts later see the point selected in it.
  MListInsLast(list, open);
  int16_t index = -1;
  EXPECT_EQ(CharCountSelectedComps(composite, nullptr, &index), 2);
  EXPECT_EQ(index, 1);
  const PathKindCounts kinds = CountPathKinds(composite);
  EXPECT_EQ(kinds.components, 5);
  EXPECT_EQ(kinds.selected_components, 2);
  EXPECT_EQ(kinds.open_paths, 0);
  EXPECT_EQ(kinds.closed_paths, 1);
  EXPECT_EQ(kinds.closed_with_selection, 0);

  Rect bounds{1, 2, 3, 4};
  EXPECT_EQ(PathCountSelected(open, &bounds), 0);
  EXPECT_EQ(bounds, kEmptyRect);
  PathTriple t{};
  // The triple is a local copy, so the flag reaches the path only through PathSetTriple. Triple 1
  // ends the first line at (10, 0), and one point gives bounds without width or height.
  PathGetTriple(open, 1, t);
  t.on.flags |= kPointSelected;
  PathSetTriple(open, 1, t);
  SelectedPointInfo info;
  info.bounds = &bounds;
  EXPECT_EQ(PathSelectedPointInfo(open, &info), 1);
  EXPECT_EQ(info.last_index, 1);
  EXPECT_EQ(bounds, (Rect{U(10), 0, U(10), 0}));
  EXPECT_EQ(CountPathKinds(composite).closed_with_selection, 1);
  Release(composite);
}

}  // namespace
