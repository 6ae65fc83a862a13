// The metric tool's drag: the line a click grabs, the sticky start, the snap and the limits of
// a move, the values shown while it moves, and the one command the release records.
#include "app/metrics/metric_drag.h"

#include <gtest/gtest.h>

#include "app/facts/app_facts.h"
#include "glyph_command_fixture.h"
#include "model/document/kerning.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"

namespace app::metrics {
namespace {

using app::documents::testing::GlyphCommandTest;
namespace ef = app::documents::testing::ef;
// Whole units as 16.16 fixed point; values must stay below 32768 to fit.
constexpr Fixed Units(int32_t units) { return units * 65536; }

// Distance decides, and ties have an order. At x 102 both 100 and 104 are 2 away and the left line
// wins; in the box 100..108 the left line and the middle, 104, are both 2 away and kerning wins.
// With the lines hidden, the height counts too: y 895, just under the visible top of 900, grabs
// nothing, though it does when they are shown.
TEST(MetricDrag, AClickGrabsTheNearestLine) {
  const DragBox visible{0, Units(-300), Units(2000), Units(900)};
  struct Case {
    const char* name;
    int32_t left, right, x, y;
    bool hidden, kerning;
    DragMode mode;
  };
  const Case cases[] = {
      {"near the left line", 100, 700, 103, 0, false, true, kDragLeft},
      {"near the right line", 100, 700, 697, 0, false, true, kDragRight},
      {"the middle with kerning", 100, 700, 402, 0, false, true, kDragKerning},
      {"the middle without kerning", 100, 700, 402, 0, false, false, kDragNone},
      {"too far from every line", 100, 700, 110, 0, false, true, kDragNone},
      {"both side lines equally near: the left", 100, 104, 102, 0, false, true, kDragLeft},
      {"kerning as near as the left line: kerning", 100, 108, 102, 0, false, true, kDragKerning},
      {"lines hidden, near the top", 100, 700, 100, 895, true, true, kDragNone},
      {"lines hidden, inside the band", 100, 700, 100, 500, true, true, kDragLeft},
      {"lines shown, near the top", 100, 700, 100, 895, false, true, kDragLeft},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MetricHandleHit(Units(c.x), Units(c.y), DragBox{Units(c.left), Units(-200), Units(c.right), Units(800)}, visible, Units(1), c.hidden,
                              c.kerning),
              c.mode)
        << c.name;
  }
  EXPECT_EQ(GrabFeedback(kDragBody, true, true), 3) << "an empty glyph cannot be moved";
  EXPECT_EQ(GrabFeedback(kDragBody, false, false), 0x185);
  EXPECT_EQ(GrabFeedback(kDragKerning, false, true), 0x18C6);
}

// A drag just begun, with figures that agree: the cell 20..620 is the advance of 600, and the ink
// 70..570 leaves 50 on each side. The limits and table rows below are computed from these, so
// change them together.
MetricDrag Grab(uint16_t mode) {
  MetricDrag drag;
  drag.mode = mode;
  drag.start.advance = Units(600);
  drag.start.first = Units(50);
  drag.start.second = Units(50);
  drag.start.kern = Units(-40);
  drag.cell = {Units(20), Units(-200), Units(620), Units(800)};
  drag.ink = {Units(70), Units(0), Units(570), Units(700)};
  drag.start_seconds = 100;
  return drag;
}

// StepDrag changes the drag it is given, so the order of the calls matters. The step that ends the
// sticky start still returns 0; the next one returns the whole distance from the grab, 30, not
// just what was added since.
TEST(MetricDrag, MovesStartStickyAndStayWithinTheEm) {
  DragMove move;
  move.zone = Units(10);
  move.now_seconds = 100;
  // A shake inside the zone within the second changes nothing; leaving the zone ends the
  // sticky start, and the move after it acts.
  MetricDrag drag = Grab(kDragRight | 5);
  move.dx = Units(6);
  EXPECT_EQ(StepDrag(drag, move).dx, 0);
  move.dx = Units(30);
  EXPECT_EQ(StepDrag(drag, move).dx, 0);
  EXPECT_EQ(StepDrag(drag, move).dx, Units(30));
  // After a second the next move ends it even inside the zone; the menu key acts at once.
  drag = Grab(kDragRight | 5);
  move.dx = Units(6);
  move.now_seconds = 102;
  // Two seconds after the grab this step only ends the sticky start, so its result is not checked.
  StepDrag(drag, move);
  EXPECT_EQ(StepDrag(drag, move).dx, Units(6));
  drag = Grab(kDragRight | 5);
  // The clock still stands at 102, as in the case before that needed two steps, so acting on the
  // first step is due to the key alone.
  move.menu_key = true;
  EXPECT_EQ(StepDrag(drag, move).dx, Units(6));
  move.menu_key = false;

  struct Limit {
    const char* name;
    uint16_t mode;
    int32_t dx, grid, em, kept;
  };
  // The kept distance is what remains after the resulting value is limited or snapped. With an
  // advance of 600, moving right by 1000 stops at 400 in an em of 1000. Kerning of -40 can fall by
  // 960 to reach -1000. On a grid of 50, 600 + 37 = 637 snaps to 650, so 50 is kept; the body's 50
  // + 37 = 87 snaps to 100, also 50. A grid of 0 does not snap.
  const Limit limits[] = {
      {"the right line stops at advance 0", kDragRight, -1000, 0, 1000, -600},
      {"and at the em", kDragRight, 1000, 0, 1000, 400},
      {"and at a larger em", kDragRight, 1000, 0, 2048, 1000},
      {"the left line stops at advance 0", kDragLeft, 1000, 0, 1000, 600},
      {"kerning within the em", kDragKerning, -5000, 0, 1000, -960},
      {"the advance snaps to the grid", kDragRight, 37, 50, 1000, 50},
      {"the body snaps its first sidebearing", kDragBody, 37, 50, 1000, 50},
  };
  for (const Limit& l : limits) {
    MetricDrag d = Grab(l.mode);
    // Without the sticky start a single step already gives the limited distance.
    d.sticky = false;
    move.dx = Units(l.dx);
    move.grid = Units(l.grid);
    move.limit = Units(l.em);
    EXPECT_EQ(StepDrag(d, move).dx, Units(l.kept)) << l.name;
  }
}

// In each row the two sidebearings and the ink's 500 add up to the advance. Pulling the left line
// by -30 widens it to 630, and the extra 30 goes to the first sidebearing if the outline stays, or
// to the second if it travels along. The body trades one side for the other, 80 and 20, and
// kerning touches neither.
TEST(MetricDrag, TheTableFollowsTheMove) {
  struct Case {
    const char* name;
    uint16_t feedback;
    int32_t dx;
    int32_t advance, first, second, kern;
  };
  const Case cases[] = {
      {"left line left", kDragLeft | kFeedbackLeftMoved, -30, 630, 80, 50, -40},
      {"left line with the outline", kDragLeft | kFeedbackOutlineMoved, -30, 630, 50, 80, -40},
      {"right line right", kDragRight, 30, 630, 50, 80, -40},
      {"right line with the outline", kDragRight | kFeedbackOutlineMoved, 30, 630, 80, 50, -40},
      {"body", kDragBody, 30, 600, 80, 20, -40},
      {"kerning", kDragKerning, -30, 600, 50, 50, -70},
  };
  for (const Case& c : cases) {
    // The drag carries only the mode; the flags for what moved reach ApplyDrag through the step.
    const MetricDrag drag = Grab(ModeOf(c.feedback));
    const ColumnMetrics shown = ApplyDrag(drag, DragStep{Units(c.dx), 0, c.feedback});
    EXPECT_EQ(shown.advance, Units(c.advance)) << c.name;
    EXPECT_EQ(shown.first, Units(c.first)) << c.name;
    EXPECT_EQ(shown.second, Units(c.second)) << c.name;
    EXPECT_EQ(shown.kern, Units(c.kern)) << c.name;
  }
}

class MetricDragCommitTest : public GlyphCommandTest {
 protected:
  // The depth of 10 has to cover the five commands that the commit test records and then undoes.
  static intptr_t Prefs(int n) { return n == kPrefUndoDepth ? 10 : app::documents::testing::GlyphCommandPrefs::Get(n); }
  void SetUp() override {
    GlyphCommandTest::SetUp();
    SetPreferenceStore({Prefs, app::documents::testing::GlyphCommandPrefs::GetPtr, []() -> int16_t { return 0; }});
    app::facts::AAPushBB(app, DMAttachFontBB(manager));
  }
  void TearDown() override {
    DMCharBBsPop(manager);
    GlyphCommandTest::TearDown();
  }
  // A drag as it stands at release, without passing through StepDrag, so no snap or limit applies.
  // The start is read from the font at the time of the call, so each commit builds on the one
  // before. Kerning also needs the glyph to the left.
  MetricDrag Released(uint16_t mode, int32_t dx, int32_t dy, ObjRef g, ObjRef previous = kNullObject) {
    MetricDrag drag;
    drag.mode = mode;
    drag.start = ReadColumnMetrics(glyph.font, g, previous, false);
    drag.last_dx = ef::U(dx);
    drag.last_dy = ef::U(dy);
    return drag;
  }
  // The number of the command that the next undo would take back, which tells which kind was
  // recorded.
  int16_t LastNumber() { return app::undo::CmdGetNumber(DMCmdStkGetUndoCmd(manager)); }
};

TEST_F(MetricDragCommitTest, AReleaseIsOneCommandOfItsKind) {
  // Equal scales make the units shown and the units stored the same, so distances can be compared
  // directly.
  EmUnitScope same(ef::U(1000), ef::U(1000));
  const ObjRef a = glyph.character;  // ink 100..800 in an advance of 800
  EXPECT_FALSE(CommitDrag(manager, glyph.font, Released(kDragRight, 0, 0, a), false)) << "a click records nothing";

  ASSERT_TRUE(CommitDrag(manager, glyph.font, Released(kDragRight, 50, 0, a), false));
  EXPECT_EQ(TagReal(a, kTagWidth), ef::U(850));
  EXPECT_EQ(Left(0), ef::U(100));
  EXPECT_EQ(LastNumber(), 575);

  // Moving the left line right by 20 narrows the advance from 850 to 830.
  ASSERT_TRUE(CommitDrag(manager, glyph.font, Released(kDragLeft, 20, 0, a), false));
  EXPECT_EQ(TagReal(a, kTagWidth), ef::U(830));
  EXPECT_EQ(Left(0), ef::U(80)) << "the origin moved right: the outline sits 20 nearer it";
  EXPECT_EQ(LastNumber(), 1005);

  // Here only the advance changes, 830 to 810, and the command has the same number as a move of
  // the right line.
  ASSERT_TRUE(CommitDrag(manager, glyph.font, Released(kDragLeft | kFeedbackOutlineMoved, 20, 0, a), false));
  EXPECT_EQ(TagReal(a, kTagWidth), ef::U(810));
  EXPECT_EQ(Left(0), ef::U(80)) << "the outline travelled with the line";
  EXPECT_EQ(LastNumber(), 575);

  ASSERT_TRUE(CommitDrag(manager, glyph.font, Released(kDragBody, 30, -10, a), false));
  EXPECT_EQ(Left(0), ef::U(110));
  EXPECT_EQ(TagReal(a, kTagWidth), ef::U(810));
  EXPECT_EQ(LastNumber(), 1022);

  // With the table gone, the commit has to make one for the pair of A and B. The removal is not a
  // command, so undoing the commit leaves the font without a table again.
  RemoveTag(glyph.font, kTagKernPairs);
  ASSERT_TRUE(CommitDrag(manager, glyph.font, Released(kDragKerning, -25, 0, glyph.part, a), false));
  EXPECT_EQ(GetPair(TagObject(glyph.font, kTagKernPairs), 'A', 'B'), ef::U(-25));
  EXPECT_EQ(LastNumber(), 1021);

  // One undo for each of the five commits; the click that moved nothing must not have added a
  // sixth.
  for (int i = 0; i < 5; ++i) Send(view, kMsgDoUndo);
  EXPECT_EQ(TagReal(a, kTagWidth), ef::U(800));
  EXPECT_EQ(Left(0), ef::U(100));
  EXPECT_FALSE(TagKnown(glyph.font, kTagKernPairs));
}

}  // namespace
}  // namespace app::metrics
