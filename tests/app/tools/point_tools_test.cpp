// Adding points: the three ways a click adds one (continuing an open contour from its
// selected end, into a segment, a new contour) on the edit glyph with an open contour
// (300,500) (400,500) (500,500) as triples 8-10, and the point tools driven by their messages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/facts/app_facts.h"
#include "app/facts/blackboard.h"
#include "app/facts/fact_names.h"
#include "app/tools/point_adding.h"
#include "app/tools/point_tools.h"
#include "app/tools/tool_framework.h"
#include "app/undo/commands.h"
#include "app/undo/dict_commands.h"
#include "model/document/doc_manager.h"
#include "model/edit/point_commands.h"
#include "model/paths/cubic_path.h"
#include "model/paths/point_types.h"
#include "runtime/core/preferences.h"
#include "tests/app/tools/editing_tools_fixture.h"
#include "tests/app/tools/tools_test_support.h"
#include "tests/model/edit/edit_test_support.h"

namespace {

namespace ef = edit_fixture;

// Triples are numbered through the whole outline, contour after contour. The contour added here
// therefore has to come last: the glyph's own triples keep 0 to 7, and the indices from 8 on that
// the tests name stay valid.
class PointToolsTest : public EditingToolsTest {
 protected:
  void SetUp() override {
    EditingToolsTest::SetUp();
    const ObjRef open = ObjectNew(kClassCubicPath);
    for (int x : {300, 400, 500}) {
      PathTriple t{};
      // Both handles lie on the point itself, so the segments between these points are straight.
      t.in = t.on = t.out = {ef::U(x), ef::U(500), 0, kPointOnCurve, 0};
      // The current triple count as the index means append, which keeps the points in the order of
      // x.
      PathInsertTriple(open, PathCountTriples(open), false, t);
    }
    MListInsLast(CompPathList(ef::Outline(glyph.character)), open);
    SelectTheGlyph();
    // The lambda reads modifiers_ when a tool asks, so a test can change the member between two
    // drags without setting the source again.
    SetToolModifierSource([this] { return modifiers_; });
    // Drag looks its tool up with ToolInstance, so the instances have to exist before a test body
    // runs.
    MakeToolInstances([](const char*) { return kNullObject; });
  }
  void TearDown() override {
    ReleaseToolInstances();
    EditingToolsTest::TearDown();
  }
  // Sends one whole gesture to the shared instance: press with a click count of 1, a single move,
  // release. A plain click is written with equal start and end points and still sends the move
  // message.
  void Drag(ClassId tool, double x0, double y0, double x1, double y1) {
    const ObjRef t = ToolInstance(tool);
    Send(t, kMsgToolBegin, ef::U(x0), ef::U(y0), manager_, 1);
    Send(t, kMsgToolMoved, ef::U(x1), ef::U(y1), manager_);
    Send(t, kMsgToolEnd, manager_);
  }
  // Clears only the on-curve selection bit. The triple is a local value, so the change counts only
  // once PathSetTriple writes it back.
  void DeselectAll() {
    const ObjRef outline = ef::Outline(glyph.character);
    for (int32_t i = 0; i < PathCountTriples(outline); ++i) {
      PathTriple t = ef::Triple(glyph.character, i);
      t.on.flags &= ~kPointSelected;
      PathSetTriple(outline, i, t);
    }
  }
  // The on-curve points of a path as "x,y" texts.
  static std::vector<std::string> Points(ObjRef path, int32_t from, int32_t to) {
    // The range is half open, so Points(outline, 11, 12) gives one text. Coordinates are 16.16
    // fixed point and the shift drops the fraction: 450.7 would read as 450.
    std::vector<std::string> out;
    for (int32_t i = from; i < to; ++i) {
      PathTriple t{};
      PathGetTriple(path, i, t);
      out.push_back(std::to_string(t.on.x >> 16) + "," + std::to_string(t.on.y >> 16));
    }
    return out;
  }
  uint32_t modifiers_ = 0;
};

// Runs each click against the same character. The edit is made on a returned copy, so only the
// selection has to be reset between cases, not the outline.
TEST_F(PointToolsTest, AClickContinuesClosesInsertsOrStartsAsTheSelectionSays) {
  struct Case {
    std::string name;
    std::vector<int32_t> selected;
    double x, y;
    bool reuse, allow_new;
    bool made, on_segment;
    ElementRef ref;
    std::vector<std::string> open_contour;  // triples 8 on, when made
    bool closed;
  };
  const int32_t path = ElementKind(kTagPath);
  // The expected coordinates tell the outcomes apart. A point put into a segment lands on the
  // line, so a click at (450,501) gives 450,500. Closing moves the opposite end to the click, so
  // 300,500 becomes 301,501 and the count stays at three. With reuse set, a click at (501,499)
  // leaves the selected end at 500,500 and reports part 2 instead of 1.
  const Case cases[] = {
      {"after the selected last point", {10}, 600, 550, false, true, true, false, {path, 11, 1, 0},
       {"300,500", "400,500", "500,500", "600,550"}, false},
      {"before the selected first point", {8}, 200, 550, false, true, true, false, {path, 8, 1, 0},
       {"200,550", "300,500", "400,500", "500,500"}, false},
      {"the other end closes the contour", {10}, 301, 501, false, true, true, false, {path, 8, 1, 0},
       {"301,501", "400,500", "500,500"}, true},
      {"the selected end itself becomes a corner", {10}, 501, 499, true, true, true, false, {path, 10, 2, 0},
       {"300,500", "400,500", "500,500"}, false},
      {"an inner point selected: into the segment", {9}, 450, 501, false, true, true, true, {path, 10, 1, 0},
       {"300,500", "400,500", "450,500", "500,500"}, false},
      {"two selected: into the segment", {8, 10}, 350, 499, false, true, true, true, {path, 9, 1, 0},
       {"300,500", "350,500", "400,500", "500,500"}, false},
      {"nothing near: a new contour", {9}, 700, 700, false, true, true, false, {path, 11, 1, 0},
       {"300,500", "400,500", "500,500", "700,700"}, false},
      {"nothing near and no new contour: nothing", {9}, 700, 700, false, false, false, false, {}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeselectAll();
    for (int32_t i : c.selected) ef::Select(glyph.character, {i});
    ElementRef ref;
    // Starts as true so that the cases expecting false, including the one that makes nothing,
    // prove that the call writes the result.
    bool on_segment = true;
    const ObjRef copy = CharAddPointEdit(glyph.character, {ef::U(c.x), ef::U(c.y)}, kPointCorner, c.reuse, c.allow_new,
                                         ref, &on_segment);
    ASSERT_EQ(copy != kNullObject, c.made);
    EXPECT_EQ(on_segment, c.on_segment);
    // With no copy there is no outline to read, so the remaining checks apply only to cases that
    // made a point.
    if (copy == kNullObject) continue;
    EXPECT_EQ(ref.kind, c.ref.kind);
    EXPECT_EQ(ref.index, c.ref.index);
    EXPECT_EQ(ref.part, c.ref.part);
    const ObjRef outline = TagObject(copy, kTagPath);
    const int32_t n = PathCountTriples(outline);
    EXPECT_EQ(Points(outline, 8, n), c.open_contour);
    // Of the cases that make a point, only the one clicking the opposite end expects this contour
    // to be closed.
    EXPECT_EQ(PathIsClosed(MListAt(CompPathList(outline), 3)), c.closed);
    // The new point is the only one selected; the character itself is untouched.
    EXPECT_EQ(ef::SelectedTriples(copy), (std::vector<int32_t>{ref.index}));
    // Eight triples of the glyph plus the three added in SetUp.
    EXPECT_EQ(PathCountTriples(ef::Outline(glyph.character)), 11);
    // The copy was never put into the document, so the test frees it itself.
    SendFree(copy);
  }
}

TEST_F(PointToolsTest, CornerToolAddsAPointAsOneUndoableAddPointAndTheNextClickExtends) {
  DeselectAll();
  // With nothing selected and no segment near (700,700), the press starts a contour whose single
  // point is triple 11. The move then carries the point itself to (710,690).
  Drag(kClassCornerTool, 700, 700, 710, 690);  // a new contour, its point dragged
  const ObjRef outline = ef::Outline(glyph.character);
  ASSERT_EQ(PathCountTriples(outline), 12);
  EXPECT_EQ(Points(outline, 11, 12), (std::vector<std::string>{"710,690"}));
  EXPECT_EQ(app::undo::CmdGetNumber(DMCmdStkGetUndoCmd(manager_)), kAddPointNumber);
  EXPECT_NE(ef::Triple(glyph.character, 11).on.flags & kPointCorner, 0);
  // Works only because the first drag leaves triple 11 selected; as the end of an open contour it
  // is continued, and the new point becomes triple 12.
  Drag(kClassCornerTool, 800, 700, 800, 700);  // the selected end continues
  EXPECT_EQ(Points(ef::Outline(glyph.character), 11, 13), (std::vector<std::string>{"710,690", "800,700"}));
  // One undo for each drag: 13 triples go back to 12, then to 11.
  app::undo::DMCmdUndoIt(manager_);
  app::undo::DMCmdUndoIt(manager_);
  EXPECT_EQ(PathCountTriples(ef::Outline(glyph.character)), 11);
}

TEST_F(PointToolsTest, PenDragPullsOutTheHandlesOfACurvePointAndAltMakesACorner) {
  ef::Select(glyph.character, {10});
  // Triple 10 is the selected end, so the press appends triple 11 at (600,500). The move leaves
  // that point in place and takes its outgoing handle to (650,520).
  Drag(kClassPenTool, 600, 500, 650, 520);
  PathTriple t = ef::Triple(glyph.character, 11);
  EXPECT_EQ(t.on.x, ef::U(600));
  EXPECT_EQ(t.out.x, ef::U(650));
  EXPECT_EQ(t.out.y, ef::U(520));
  EXPECT_NE(t.on.flags & kPointCurve, 0);
  // The incoming handle lies on the other side of the point.
  EXPECT_LT(t.in.x, t.on.x);
  // Set before the press, so the whole second gesture runs with Alt. The outgoing handle still
  // follows the pointer, but the point is typed as a corner.
  modifiers_ = kToolAlt;
  Drag(kClassPenTool, 700, 500, 720, 540);
  t = ef::Triple(glyph.character, 12);
  EXPECT_NE(t.on.flags & kPointCorner, 0);
  EXPECT_EQ(t.out.x, ef::U(720));
}

}  // namespace
