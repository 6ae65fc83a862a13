// The arrow tool on the edit tests' glyph, driven through its messages as the outline view
// sends them: what a click picks, what a drag makes of it, and that the command undoes.
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>
#include <vector>

#include "app/facts/app_facts.h"
#include "app/facts/blackboard.h"
#include "app/facts/fact_names.h"
#include "app/tools/char_pick.h"
#include "app/tools/select_tool.h"
#include "app/tools/tool_framework.h"
#include "app/undo/commands.h"
#include "app/undo/dict_commands.h"
#include "model/bitmaps/bitmap_object.h"
#include "model/document/doc_manager.h"
#include "app/tools/drag_feedback.h"
#include "model/edit/component_geometry.h"
#include "model/edit/placed_bitmaps.h"
#include "model/edit/selection_info.h"
#include "model/hints/blue_zones.h"
#include "model/hints/char_hints.h"
#include "model/hints/hint_lists.h"
#include "runtime/core/preferences.h"
#include "runtime/numeric/rect_ops.h"
#include "tests/app/tools/editing_tools_fixture.h"
#include "tests/app/tools/tools_test_support.h"
#include "tests/model/edit/edit_test_support.h"

namespace {

namespace ef = edit_fixture;

class SelectToolTest : public EditingToolsTest {
 protected:
  void SetUp() override {
    EditingToolsTest::SetUp();
    TestPrefs()[kPrefClickOnPath] = 1;
    SelectTheGlyph();
    SetToolModifierSource([this] { return modifiers_; });
    tool_ = NewTool(kClassSelectTool, kNullObject);
  }
  void TearDown() override {
    SendFree(tool_);
    EditingToolsTest::TearDown();
  }
  // Press at `from`, move to `to`, release.
  void Drag(double x0, double y0, double x1, double y1, int clicks = 1) {
    Send(tool_, kMsgToolBegin, ef::U(x0), ef::U(y0), manager_, clicks);
    Send(tool_, kMsgToolMoved, ef::U(x1), ef::U(y1), manager_);
    Send(tool_, kMsgToolEnd, manager_);
  }
  // Vertical stems at 100, 300 and 500, each 50 wide; their markers' rows begin at 816.
  void AddThreeStems() {
    ToolSetFlags(tool_, kToolHitHints);
    const ObjRef set = ObjectNew(kClassCharHint);
    PutObject(glyph.character, kTagHints, kTagHandOver, set);
    for (int a : {100, 300, 500}) {
      Hint h;
      h.v[0] = ef::U(a);
      h.v[1] = ef::U(a + 50);
      AppendHint(GetHintOfType(set, 0, 0), h);
    }
  }
  Hint StemAt(int32_t i) {
    Hint h;
    GetNdxHint(GetHintOfType(TagObject(glyph.character, kTagHints), 0, 1), i, &h);
    return h;
  }
  int16_t LastCommandNumber() {
    const ObjRef command = DMCmdStkGetUndoCmd(manager_);
    return command != kNullObject ? app::undo::CmdGetNumber(command) : -1;
  }
  ObjRef tool_ = kNullObject;
  uint32_t modifiers_ = 0;
};

TEST_F(SelectToolTest, ASegmentClickSelectsItsEndsAndADragMovesThem) {
  Drag(500, 100, 510, 120);
  EXPECT_EQ(ef::SelectedTriples(glyph.character), (std::vector<int32_t>{4, 5}));
  EXPECT_EQ(ef::OnCurve(glyph.character, 4).x, ef::U(410));
  EXPECT_EQ(ef::OnCurve(glyph.character, 5).y, ef::U(120));
  EXPECT_EQ(ef::OnCurve(glyph.character, 6).x, ef::U(600));
  EXPECT_EQ(LastCommandNumber(), kMoveCommandNumber);
  app::undo::DMCmdUndoIt(manager_);
  EXPECT_EQ(ef::OnCurve(glyph.character, 4).x, ef::U(400));
  EXPECT_EQ(ef::OnCurve(glyph.character, 5).y, ef::U(100));
}

TEST_F(SelectToolTest, WhenAClickOnAPathEditsItASegmentDragReshapesTheCurve) {
  TestPrefs()[kPrefClickOnPath] = kClickEditsPath;
  Drag(500, 100, 500, 140);
  const PathTriple start = ef::Triple(glyph.character, 4);
  EXPECT_EQ(start.on.x, ef::U(400));
  EXPECT_EQ(ef::OnCurve(glyph.character, 5).x, ef::U(600));
  EXPECT_GT(start.out.y, start.on.y);  // the straight segment now bends towards the drag
  // With Alt the same drag is an ordinary move of the segment's ends.
  app::undo::DMCmdUndoIt(manager_);
  modifiers_ = kToolAlt;
  Drag(500, 100, 500, 140);
  EXPECT_EQ(ef::OnCurve(glyph.character, 4).y, ef::U(140));
}

TEST_F(SelectToolTest, AComponentIsPickedAndMovedAndUndoPutsItBack) {
  Drag(750, 0, 760, -5);
  EXPECT_TRUE(ef::ComponentSelected(glyph.character));
  EXPECT_TRUE(ef::SelectedTriples(glyph.character).empty());
  FixedPoint corners[4];
  ASSERT_TRUE(ComponentCorners(ef::Component(glyph.character), corners));
  EXPECT_EQ(corners[3].x, ef::U(710));
  EXPECT_EQ(corners[3].y, ef::U(-5));
  app::undo::DMCmdUndoIt(manager_);
  ASSERT_TRUE(ComponentCorners(ef::Component(glyph.character), corners));
  EXPECT_EQ(corners[3].x, ef::U(700));
}

TEST_F(SelectToolTest, TheWidthLineMovesUnderItsOwnNameAndStopsAtZero) {
  ToolSetFlags(tool_, kToolHitAdvance);
  Drag(800, 400, -200, 400);
  EXPECT_EQ(TagReal(glyph.character, kTagWidth), 0);
  EXPECT_EQ(LastCommandNumber(), kSetWidthNumber);
}

TEST_F(SelectToolTest, AClickWithoutMovementChangesNothingAndAMarqueeSelectsOnRelease) {
  Drag(100, 100, 100, 100);
  EXPECT_EQ(ef::SelectedTriples(glyph.character), (std::vector<int32_t>{0}));
  EXPECT_EQ(DMCmdStkGetUndoCmd(manager_), kNullObject);
  Send(tool_, kMsgToolBegin, ef::U(660), ef::U(170), manager_, 1);
  EXPECT_TRUE(ef::SelectedTriples(glyph.character).empty());  // empty space deselects at once
  Send(tool_, kMsgToolMoved, ef::U(350), ef::U(50), manager_);
  Send(tool_, kMsgToolEnd, manager_);
  EXPECT_EQ(ef::SelectedTriples(glyph.character), (std::vector<int32_t>{4, 5}));
  EXPECT_EQ(DMCmdStkGetUndoCmd(manager_), kNullObject);
}

TEST_F(SelectToolTest, ADoubleClickSelectsTheWholeContour) {
  Drag(300, 300, 300, 300, 2);
  EXPECT_EQ(ef::SelectedTriples(glyph.character), (std::vector<int32_t>{0, 1, 2, 3}));
}

// A zone's top edge dragged up: one "Move" on the font, stopped 3 units below the next
// zone, undone and redone whole.
TEST_F(SelectToolTest, AZoneEdgeDragIsOneUndoableMoveOnTheFont) {
  ToolSetFlags(tool_, kToolHitZones);
  const ObjRef zones = TagObject(glyph.font, kTagYZones);
  for (auto [kind, low, high] : {std::tuple{kZoneBaseline, -10, 0}, {kZoneTop, 500, 520}, {kZoneTop, 600, 620}}) {
    BlueZoneRecord z{kind, ef::U(low), ef::U(high)};
    ASSERT_TRUE(BlueZonesInsert(zones, z));
  }
  ef::Select(glyph.character, {0});
  Drag(-32, 520, -32, 700);  // zone 1's marker column, at its top edge
  EXPECT_TRUE(ef::SelectedTriples(glyph.character).empty());
  EXPECT_EQ(BlueZoneAt(zones, 1).high, ef::U(520));  // the font holds a moved copy
  EXPECT_EQ(BlueZoneAt(TagObject(glyph.font, kTagYZones), 1).high, ef::U(597));
  EXPECT_EQ(BlueZoneAt(TagObject(glyph.font, kTagYZones), 1).low, ef::U(500));
  EXPECT_EQ(LastCommandNumber(), kMoveCommandNumber);
  const ObjRef moved = TagObject(glyph.font, kTagYZones);
  EXPECT_NE(BlueZonesGetFlags(moved) & kZonesFixed, 0);
  app::undo::DMCmdUndoIt(manager_);
  EXPECT_EQ(BlueZoneAt(TagObject(glyph.font, kTagYZones), 1).high, ef::U(520));
  EXPECT_EQ(BlueZonesGetFlags(TagObject(glyph.font, kTagYZones)) & kZonesFixed, 0);
  app::undo::DMCmdRedoIt(manager_);
  EXPECT_EQ(BlueZoneAt(TagObject(glyph.font, kTagYZones), 1).high, ef::U(597));
  // The preview while dragging leaves the font's zones alone.
  Send(tool_, kMsgToolBegin, ef::U(-32), ef::U(597), manager_, 1);
  Send(tool_, kMsgToolMoved, ef::U(-32), ef::U(550), manager_);
  Rect drawn{};
  Send(tool_, kMsgToolGrafFeedback, manager_, 0, &drawn);
  EXPECT_EQ(BlueZoneAt(TagObject(glyph.font, kTagYZones), 1).high, ef::U(597));
  EXPECT_TRUE(drawn.top <= ef::U(550) && drawn.bottom >= ef::U(550));
}

// A hint marker dragged up by 2.4 rows goes two places later in its list, as "Move hint".
TEST_F(SelectToolTest, AHintMarkerDragReordersTheListAsOneMoveHint) {
  AddThreeStems();
  const auto order = [&] {
    std::vector<int> out;
    const ObjRef list = GetHintOfType(TagObject(glyph.character, kTagHints), 0, 1);
    for (int32_t i = 0; i < 3; ++i) {
      Hint h;
      GetNdxHint(list, i, &h);
      out.push_back(static_cast<int>(h.v[0] >> 16));
    }
    return out;
  };
  Drag(100, 816, 100, 816 + 2.4 * 8);  // on the first hint's first edge, its row 816
  EXPECT_EQ(order(), (std::vector<int>{300, 500, 100}));
  EXPECT_EQ(LastCommandNumber(), kMoveHintNumber);
  EXPECT_NE(GetCharHintFlags(TagObject(glyph.character, kTagHints)) & kHintSetFixed, 0);
  app::undo::DMCmdUndoIt(manager_);
  EXPECT_EQ(order(), (std::vector<int>{100, 300, 500}));
  // Beyond the last row it stops at the last place.
  Drag(300, 824, 300, 1000);
  EXPECT_EQ(order(), (std::vector<int>{100, 500, 300}));
}

// A placed bitmap over x 850..899, y 0..49, inked in its left half: a drag of its body
// moves it whole, a drag of a corner scales it about the opposite corner; each is one
// "Move" that Undo takes back.
TEST_F(SelectToolTest, APlacedBitmapIsMovedWholeOrByACornerAsOneUndoableMove) {
  ef::PlaceInkedBitmap(glyph.character);
  const auto box = [&] { return BitmapBox(MListAt(TagObject(glyph.character, kTagBits), 0)); };
  ef::Select(glyph.character, {0});

  Drag(860, 25, 870, 35);
  EXPECT_TRUE(ef::SelectedTriples(glyph.character).empty());
  EXPECT_EQ(box().left, ef::U(860));
  EXPECT_EQ(box().bottom, ef::U(59));
  EXPECT_EQ(ef::OnCurve(glyph.character, 0).x, ef::U(100));  // the outline stays
  SelectionInfo info;
  EXPECT_EQ(SelectionGetInfo(glyph.character, &info, kCountEverything), 1);
  EXPECT_EQ(info.bitmaps_selected, 1);
  EXPECT_EQ(info.bitmaps.left, ef::U(860));
  EXPECT_EQ(LastCommandNumber(), kMoveCommandNumber);
  app::undo::DMCmdUndoIt(manager_);
  EXPECT_EQ(box().left, ef::U(850));
  EXPECT_EQ(box().top, ef::U(0));

  // Corner 2 (right, smaller y) dragged 50 right: the left edge stays, the right follows.
  Drag(899, 0, 949, 0);
  EXPECT_NEAR(box().left, ef::U(850), ef::U(1));
  EXPECT_NEAR(box().right, ef::U(949), ef::U(1));
  EXPECT_NEAR(box().top, ef::U(0), ef::U(1));
  app::undo::DMCmdUndoIt(manager_);
  EXPECT_EQ(box().right, ef::U(899));
}

// While the arrow drags, its preview shows only what the drag moves and changes nothing:
// the character and the command stack stay as they were until the button comes up.
TEST_F(SelectToolTest, TheDragPreviewDrawsOnlyWhatMovesAndChangesNothing) {
  const auto preview = [&] {
    Rect drawn = kEmptyRect;
    Send(tool_, kMsgToolGrafFeedback, manager_, 0, &drawn);
    return drawn;
  };
  const ObjRef outline = ef::Outline(glyph.character);
  // Triple 4 (400,100) of the curved contour pulled down by 50: the two segments at it are
  // drawn, not the curve on the far side (it reaches x 637.5).
  ef::Select(glyph.character, {4});
  Send(tool_, kMsgToolBegin, ef::U(400), ef::U(100), manager_, 1);
  Send(tool_, kMsgToolMoved, ef::U(400), ef::U(50), manager_);
  Rect drawn = preview();
  EXPECT_LE(drawn.left, ef::U(400));
  EXPECT_LE(drawn.top, ef::U(50));
  EXPECT_GE(drawn.right, ef::U(600));
  EXPECT_LT(drawn.right, ef::U(620));
  EXPECT_EQ(ef::Outline(glyph.character), outline);
  EXPECT_EQ(ef::OnCurve(glyph.character, 4).y, ef::U(100));
  EXPECT_EQ(DMCmdStkGetUndoCmd(manager_), kNullObject);
  Send(tool_, kMsgToolEnd, manager_);
  EXPECT_EQ(ef::OnCurve(glyph.character, 4).y, ef::U(50));

  // The width line dragged left of the origin is previewed at 0.
  app::undo::DMCmdUndoIt(manager_);
  ToolSetFlags(tool_, kToolHitAdvance);
  Send(tool_, kMsgToolBegin, ef::U(800), ef::U(400), manager_, 1);
  Send(tool_, kMsgToolMoved, ef::U(-200), ef::U(400), manager_);
  drawn = preview();
  EXPECT_LT(drawn.left, 0);
  EXPECT_GT(drawn.right, 0);
  EXPECT_LT(drawn.right, ef::U(10));
  Send(tool_, kMsgToolEnd, manager_);

  // A placed bitmap dragged by its body: its frame is drawn where it would go.
  ToolSetFlags(tool_, 0);
  const ObjRef bitmap = ef::PlaceInkedBitmap(glyph.character);
  Send(tool_, kMsgToolBegin, ef::U(860), ef::U(25), manager_, 1);
  Send(tool_, kMsgToolMoved, ef::U(960), ef::U(25), manager_);
  drawn = preview();
  EXPECT_GE(drawn.right, ef::U(999));
  EXPECT_GT(drawn.left, ef::U(900));
  EXPECT_EQ(BitmapBox(bitmap).left, ef::U(850));
  Send(tool_, kMsgToolEnd, manager_);
}

// A growing marquee shows what it would select, bitmaps included, and selects on release.
TEST_F(SelectToolTest, TheMarqueePreviewShowsTheBitmapsItWouldSelect) {
  const ObjRef bitmap = ef::PlaceInkedBitmap(glyph.character);
  const ObjRef bits = TagObject(glyph.character, kTagBits);
  struct Case {
    const char* name;
    double left;  // of a marquee over y -20..70 reaching x 1000
    bool toggle, selected;
    bool drawn;
  };
  const Case cases[] = {
      {"a marquee around it would select it", 849, false, false, true},
      {"a marquee beside it leaves it alone", 880, false, false, false},
      {"a marquee beside it would deselect it", 880, false, true, true},
      {"Shift over a selected one would deselect it", 849, true, true, true},
      {"Shift beside a selected one keeps it", 880, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetBitmapSelected(bitmap, c.selected);
    Rect drawn = kEmptyRect;
    BitsMarqueePreview(bits, {ef::U(c.left), ef::U(-20), ef::U(1000), ef::U(70)}, c.toggle, drawn);
    EXPECT_EQ(!RectNormaliseEmpty(drawn), c.drawn);
    EXPECT_EQ(BitmapSelected(bitmap), c.selected);
  }
  SetBitmapSelected(bitmap, false);
  Send(tool_, kMsgToolBegin, ef::U(1000), ef::U(-20), manager_, 1);
  Send(tool_, kMsgToolMoved, ef::U(849), ef::U(70), manager_);
  Rect drawn = kEmptyRect;
  Send(tool_, kMsgToolGrafFeedback, manager_, 0, &drawn);
  EXPECT_FALSE(BitmapSelected(bitmap));
  Send(tool_, kMsgToolEnd, manager_);
  EXPECT_TRUE(BitmapSelected(bitmap));
}

// A click without movement on a hint's first edge, its direction mark, reverses that hint as
// one "Change hint direction"; a click elsewhere on it only selects it.
TEST_F(SelectToolTest, AClickOnAHintsDirectionMarkReversesItAsOneCommand) {
  AddThreeStems();
  Drag(300, 824, 300, 824);
  EXPECT_EQ(StemAt(1).v[0], ef::U(350));
  EXPECT_EQ(StemAt(1).v[1], ef::U(300));
  EXPECT_EQ(LastCommandNumber(), kChangeHintDirectionNumber);
  EXPECT_EQ(GetCharHintFlags(TagObject(glyph.character, kTagHints)), kHintSetFixed);
  app::undo::DMCmdUndoIt(manager_);
  EXPECT_EQ(StemAt(1).v[0], ef::U(300));
  Drag(330, 824, 330, 824);  // inside the stem, away from its first edge
  EXPECT_EQ(StemAt(1).v[0], ef::U(300));
  EXPECT_TRUE(StemAt(1).flags & kHintSelected);
  EXPECT_EQ(DMCmdStkGetUndoCmd(manager_), kNullObject);
}

}  // namespace
