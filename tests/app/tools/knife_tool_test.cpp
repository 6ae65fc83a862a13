// The knife tool on the edit tests' glyph (a square 100..300, a curved contour 400..650 and a
// component at 700), driven through its messages as the outline view sends them: a drag cuts
// the contours it crosses into open, deselected pieces as one undoable "Knife tool" command,
// Alt closes each piece into a shape of its own with the filled area kept, a click cuts the
// segment under it, and a line that crosses nothing changes nothing.
#include "app/tools/knife_tool.h"

#include <gtest/gtest.h>

#include "app/tools/tool_framework.h"
#include "app/undo/commands.h"
#include "model/document/doc_manager.h"
#include "model/edit/path_rejoin.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "tests/app/tools/editing_tools_fixture.h"
#include "tests/model/edit/edit_test_support.h"

namespace {

namespace ef = edit_fixture;

struct Contour {
  bool closed;
  int32_t points;
  double area;  // signed, of the on-curve polygon
  bool any_selected;
};

std::vector<Contour> Contours(ObjRef outline) {
  std::vector<Contour> out;
  const ObjRef list = CompPathList(outline);
  for (int32_t i = 0; i < MListSize(list); ++i) {
    const ObjRef p = MListAt(list, i);
    if (IsKindOf(p, kClassCharCompPath)) continue;
    Contour c{PathIsClosed(p), PathCountTriples(p), 0, false};
    for (int32_t j = 0; j < c.points; ++j) {
      PathTriple a{}, b{};
      PathGetTriple(p, j, a);
      PathGetTriple(p, (j + 1) % c.points, b);
      c.area += (FixedToDouble(a.on.x) * FixedToDouble(b.on.y) - FixedToDouble(b.on.x) * FixedToDouble(a.on.y)) / 2;
      c.any_selected = c.any_selected || (a.on.flags & 1);
    }
    out.push_back(c);
  }
  return out;
}

TEST(KnifeLine, ShiftSnapsTheLineToFortyFiveDegreeSteps) {
  struct Case {
    bool constrain;
    double px, py, ex, ey;
  };
  for (const Case& c : {Case{false, 100, 10, 100, 10}, Case{true, 100, 10, 100, 0}, Case{true, 10, 100, 0, 100},
                        Case{true, 90, 100, 100, 100}}) {
    FixedPoint s{}, e{};
    app::tools::KnifeLine({0, 0}, {ef::U(c.px), ef::U(c.py)}, c.constrain, s, e);
    EXPECT_EQ(s, (FixedPoint{0, 0}));
    EXPECT_NEAR(FixedToDouble(e.x), c.ex, 0.01) << c.px << "," << c.py;
    EXPECT_NEAR(FixedToDouble(e.y), c.ey, 0.01) << c.px << "," << c.py;
  }
}

class KnifeToolTest : public EditingToolsTest {
 protected:
  void SetUp() override {
    EditingToolsTest::SetUp();
    SelectTheGlyph();
    SetToolModifierSource([this] { return modifiers_; });
    tool_ = NewTool(kClassKnifeTool, kNullObject);
  }
  void TearDown() override {
    SendFree(tool_);
    EditingToolsTest::TearDown();
  }
  void Drag(double x0, double y0, double x1, double y1) {
    Send(tool_, kMsgToolBegin, ef::U(x0), ef::U(y0), manager_, 1);
    if (x0 != x1 || y0 != y1) Send(tool_, kMsgToolMoved, ef::U(x1), ef::U(y1), manager_);
    Send(tool_, kMsgToolEnd, manager_);
  }
  int16_t LastCommandNumber() {
    const ObjRef command = DMCmdStkGetUndoCmd(manager_);
    return command != kNullObject ? app::undo::CmdGetNumber(command) : -1;
  }
  ObjRef Outline() { return TagObject(glyph.character, kTagPath); }
  uint32_t modifiers_ = 0;
  ObjRef tool_ = kNullObject;
};

TEST_F(KnifeToolTest, ADragCutsTheSquareIntoOpenDeselectedPiecesAsOneUndoableCommand) {
  ef::Select(glyph.character, {0});
  const ObjRef before = Outline();
  Drag(50, 200, 350, 200);
  EXPECT_EQ(LastCommandNumber(), app::tools::kKnifeCommandNumber);
  const std::vector<Contour> cut = Contours(Outline());
  ASSERT_EQ(cut.size(), 3u);  // two pieces of the square, the curved contour
  int open = 0;
  for (const Contour& c : cut) {
    open += !c.closed;
    EXPECT_FALSE(c.any_selected);
  }
  EXPECT_EQ(open, 2);
  app::undo::DMCmdUndoIt(manager_);
  EXPECT_EQ(Outline(), before);
  EXPECT_EQ(Contours(Outline()).size(), 2u);
}

// With Alt each piece is closed along the cut: two closed halves whose areas add up to the
// square's, turning the same way.
TEST_F(KnifeToolTest, AltClosesEachPieceKeepingTheFilledArea) {
  const double square = Contours(Outline())[0].area;
  modifiers_ = kToolAlt;
  Drag(50, 180, 350, 180);
  const std::vector<Contour> cut = Contours(Outline());
  ASSERT_EQ(cut.size(), 3u);
  double halves = 0;
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_TRUE(cut[i].closed);
    EXPECT_GT(cut[i].area * square, 0) << "same direction as the square";
    halves += cut[i].area;
  }
  EXPECT_NEAR(halves, square, 0.01);
}

// A click on the square's bottom edge opens it there; a click inside, away from every
// segment, and a line that crosses nothing make no command.
TEST_F(KnifeToolTest, AClickCutsTheSegmentUnderItAndAMissChangesNothing) {
  const ObjRef before = Outline();
  Drag(200, 200, 200, 200);
  Drag(20, 20, 80, 60);
  EXPECT_EQ(Outline(), before);
  EXPECT_EQ(LastCommandNumber(), -1);
  Drag(200, 100, 200, 100);
  EXPECT_EQ(LastCommandNumber(), app::tools::kKnifeCommandNumber);
  const std::vector<Contour> cut = Contours(Outline());
  EXPECT_FALSE(cut[0].closed);
  EXPECT_TRUE(cut.back().closed);
}

// The rejoin without closing joins the pieces whose ends meet back into one closed contour.
TEST_F(KnifeToolTest, RejoiningMeetingEndsMakesTheCutContourWholeAgain) {
  Drag(50, 200, 350, 200);
  const ObjRef joined = CompPathRejoin(Outline(), false);
  const std::vector<Contour> c = Contours(joined);
  ASSERT_EQ(c.size(), 2u);
  EXPECT_TRUE(c[0].closed && c[1].closed);
  EXPECT_NEAR(c[0].area, 40000, 0.01) << "the square's area, once";
  SendFree(joined);
}

}  // namespace
