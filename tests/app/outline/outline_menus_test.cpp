// The outline window as the key window of the menu bar: drags and nudges as undoable
// commands the Edit menu names, the items its view offers, and the View and Edit commands of
// the view itself, chosen through the menu bar as a user chooses them.
#include "app/documents/document_view.h"
#include "app/outline/outline_keys.h"
#include "app/outline/view_commands.h"
#include "model/edit/edit_copy.h"
#include "model/edit/selection_queries.h"
#include "model/paths/point_types.h"
#include "runtime/numeric/xform.h"
#include "tests/app/outline/outline_window_fixture.h"
#include "ui/framework/menus/menu.h"

namespace {

// Every triple of every contour of the glyph, in order: the outline as a user sees it.
std::vector<PathTriple> Outline(ObjRef character) {
  std::vector<PathTriple> triples;
  const ObjRef list = CompPathList(TagObject(character, kTagPath));
  for (int32_t c = 0; c < MListSize(list); ++c) {
    const ObjRef contour = MListAt(list, c);
    for (int32_t i = 0; i < PathCountTriples(contour); ++i) {
      PathTriple t{};
      PathGetTriple(contour, i, t);
      t.in.flags = t.on.flags = t.out.flags = 0;  // the selection is no part of the outline
      triples.push_back(t);
    }
  }
  return triples;
}

bool Same(const std::vector<PathTriple>& a, const std::vector<PathTriple>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const PathTriple &p = a[i], &q = b[i];
    if (p.in.x != q.in.x || p.in.y != q.in.y || p.on.x != q.on.x || p.on.y != q.on.y || p.out.x != q.out.x ||
        p.out.y != q.out.y)
      return false;
  }
  return true;
}

constexpr int kPrefGridStep = 3;

class OutlineMenusTest : public OutlineWindowTest {
 protected:
  // The fixture's preferences, with a nudge of 10 units.
  void SetUp() override {
    OutlineWindowTest::SetUp();
    SetPreferenceStore({[](int n) -> intptr_t {
                          if (n == kPrefGridStep) return 100 << 16;
                          return n == 17 ? 3 : n == kPrefUndoDepth ? 8 : n == kPrefNudgeDistance ? 10 << 16 : 0;
                        },
                        [this](int n) -> void* { return n == 47 ? general_.data() : nullptr; }, nullptr});
  }
  bool Enabled(uint16_t number) const {
    const auto index = ui::framework::FindElement(menu_, number);
    return index && (ui::framework::LoadElement(menu_, *index).state & ui::framework::kElementEnabled);
  }
  std::string Text(uint16_t number) const { return ui::framework::MenuItemText(menu_, number, 0); }
  // Chooses the item as the menu bar does when it is clicked or its shortcut typed.
  void Choose(uint16_t number) {
    ui::framework::MenuExecute(menu_, number);
    hl::RunUntilIdle();
  }
  // Drags the glyph's first on-curve point by (dx, dy) pixels with the arrow tool.
  void DragFirstPoint(OutlineWindow* w, int dx, int dy) {
    const ObjRef contour = MListAt(CompPathList(TagObject(character_, kTagPath)), 0);
    PathTriple t{};
    PathGetTriple(contour, 0, t);
    const POINT from = ClientPixel(w, t.on.x, t.on.y);
    EXPECT_TRUE(ScriptedDrag(w->Handle(), from,
                             {[&] { hl::MoveMouse(w->Handle(), from.x + dx / 2, from.y + dy / 2); },
                              [&] { hl::MoveMouse(w->Handle(), from.x + dx, from.y + dy); },
                              [] { hl::ReleaseButton(); }}));
  }
};

// A drag and an arrow-key nudge are each one command: the document is changed at once, the
// Edit menu names the command, Undo puts back exactly the outline before it and Redo exactly
// the outline after it; Save stays offered while the window is open.
TEST_F(OutlineMenusTest, ADragAndANudgeAreEachOneUndoableMoveTheEditMenuNames) {
  OutlineWindow* w = OpenInside();
  DocMakeDirty(document_, false);
  const std::vector<PathTriple> before = Outline(character_);
  EXPECT_EQ(Text(app::documents::kItemUndo), "Can't Undo\tCtrl+Z");
  EXPECT_FALSE(Enabled(app::documents::kItemUndo));

  DragFirstPoint(w, 30, 40);
  const std::vector<PathTriple> dragged = Outline(character_);
  ASSERT_FALSE(Same(dragged, before)) << "the drag moved nothing";
  EXPECT_TRUE(DocIsDirty(document_)) << "the document is changed by the drag itself";
  EXPECT_EQ(Text(app::documents::kItemUndo), "Undo Move\tCtrl+Z");
  EXPECT_TRUE(Enabled(app::documents::kItemUndo));
  EXPECT_TRUE(Enabled(app::documents::kItemSave));

  // The arrow keys move the selected point again, one more Move.
  SetFocus(w->Handle());
  hl::PressKey(VK_RIGHT);
  hl::RunUntilIdle();
  const std::vector<PathTriple> nudged = Outline(character_);
  ASSERT_FALSE(Same(nudged, dragged)) << "the nudge moved nothing";
  EXPECT_EQ(Text(app::documents::kItemUndo), "Undo Move\tCtrl+Z");

  struct Step {
    uint16_t item;
    const std::vector<PathTriple>* outline;
    const char* undo_text;
    const char* redo_text;
  };
  const Step steps[] = {
      {app::documents::kItemUndo, &dragged, "Undo Move\tCtrl+Z", "Redo Move\tCtrl+Y"},
      {app::documents::kItemUndo, &before, "Can't Undo\tCtrl+Z", "Redo Move\tCtrl+Y"},
      {app::documents::kItemRedo, &dragged, "Undo Move\tCtrl+Z", "Redo Move\tCtrl+Y"},
      {app::documents::kItemRedo, &nudged, "Undo Move\tCtrl+Z", "Can't Redo\tCtrl+Y"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.undo_text + std::string(" / ") + s.redo_text);
    Choose(s.item);
    EXPECT_TRUE(Same(Outline(character_), *s.outline));
    EXPECT_EQ(Text(app::documents::kItemUndo), s.undo_text);
    EXPECT_EQ(Text(app::documents::kItemRedo), s.redo_text);
  }
}

// When the outline view becomes key it is the "KeyView" and offers its window's items: the
// view switches, the snaps, the glyph steps, Selection info; not another outline window nor
// the font window's search results. Closing the window leaves no key view behind.
TEST_F(OutlineMenusTest, TheKeyOutlineViewOffersItsWindowsItemsAndGoesWithIt) {
  OutlineWindow* w = OpenInside();
  EXPECT_EQ(app::facts::PeekAppFact(app::facts::FactName(app::facts::Fact::kKeyView)), w->ViewObject());
  for (uint16_t item : {250, 260, 270, 280, 310, 320, 330, 360, 690, 700, 600, 610}) {
    EXPECT_TRUE(Enabled(item)) << item;
  }
  for (uint16_t item : {590, 215, 120, 130}) EXPECT_FALSE(Enabled(item)) << item;
  CloseAllOutlineWindows();
  EXPECT_EQ(app::facts::PeekAppFact(app::facts::FactName(app::facts::Fact::kKeyView)), kNullObject);
}

TEST_F(OutlineMenusTest, TheGlyphStepsWrapRoundTheFontsNumbers) {
  struct Case {
    int32_t number, count;
    bool forward;
    int32_t expected;
  };
  const Case cases[] = {{0x61, 256, true, 0x62}, {255, 256, true, 0},   {0, 256, false, 255},
                        {0x61, 256, false, 0x60}, {-1, 256, true, 0},  {0, 0, true, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(StepCharNumber(c.number, c.count, c.forward), c.expected) << c.number << " of " << c.count;
  }
  // Chosen in the window, Next glyph shows "b" and names it in the title; Previous goes back.
  PutLong(font_, kTagMaxChars, 0, 256);
  OutlineWindow* w = OpenInside();
  Choose(270);
  EXPECT_EQ(TagLong(w->View().Character(), kTagCharNum), 0x62);
  EXPECT_NE(w->Title().find(": b[0062]"), std::string::npos) << w->Title();
  Choose(280);
  EXPECT_EQ(w->View().Character(), character_);
}

// Show points and Preview follow their check marks, Select all selects every point, Next
// point moves the selection on by one.
TEST_F(OutlineMenusTest, ShowPointsPreviewSelectAllAndNextPointFollowTheMenu) {
  OutlineWindow* w = OpenInside();
  OutlineView& v = w->View();
  const bool points_shown = v.State() & kViewShowPoints, preview = v.State() & kViewPreview;
  Choose(260);
  EXPECT_NE(bool(v.State() & kViewShowPoints), points_shown);
  Choose(250);
  EXPECT_NE(bool(v.State() & kViewPreview), preview);
  Choose(250);
  EXPECT_EQ(bool(v.State() & kViewPreview), preview);

  const ObjRef outline = TagObject(character_, kTagPath);
  int32_t total = 0;
  for (int32_t c = 0; c < MListSize(CompPathList(outline)); ++c) total += PathCountTriples(MListAt(CompPathList(outline), c));
  Choose(210);
  int32_t selected = 0;
  for (int32_t c = 0; c < MListSize(CompPathList(outline)); ++c) {
    selected += PathCountSelected(MListAt(CompPathList(outline), c), nullptr);
  }
  EXPECT_EQ(selected, total);
  // Next point from a single selected point selects the one after it.
  for (int32_t c = 0; c < MListSize(CompPathList(outline)); ++c) PathDeselectAll(MListAt(CompPathList(outline), c));
  const ObjRef first = MListAt(CompPathList(outline), 0);
  PathTriple t{};
  PathGetTriple(first, 0, t);
  t.on.flags |= kPointSelected;
  PathSetTriple(first, 0, t);
  Send(w->ViewObject(), kMsgZeruViewUpdate);  // the framework's idle update: the menus follow
  Choose(271);
  PathGetTriple(first, 1, t);
  EXPECT_TRUE(t.on.flags & kPointSelected);
  EXPECT_EQ(PathCountSelected(first, nullptr), 1);
}

// Correct path direction, chosen in the outline window, turns the glyph's counter (run the
// same way as its outer contour) against it, as one undoable command of the glyph.
TEST_F(OutlineMenusTest, CorrectPathDirectionFromTheOutlineWindowTurnsTheCounter) {
  const ObjRef list = CompPathList(TagObject(character_, kTagPath));
  ASSERT_EQ(MListSize(list), 2) << "the outer contour of a and its counter";
  if (PathIsClockwise(MListAt(list, 0)) != PathIsClockwise(MListAt(list, 1))) PathReverse(MListAt(list, 1));
  app::undo::SetCharCloneForEdit(&CharCloneForEdit);  // as the program wires it
  OpenInside();
  Choose(430);
  const ObjRef corrected = CompPathList(TagObject(character_, kTagPath));
  ASSERT_EQ(MListSize(corrected), 2);
  EXPECT_NE(PathIsClockwise(MListAt(corrected, 0)), PathIsClockwise(MListAt(corrected, 1)));
  EXPECT_NE(DMCmdStkGetUndoCmd(QlmDocDM(document_)), kNullObject);
  app::undo::SetCharCloneForEdit({});
}

// Align points to grid, chosen in the outline window with nothing selected, puts every point
// of the glyph on the grid of the preferences as one command that Undo takes back; Align width
// to grid does the same for the advance width.
TEST_F(OutlineMenusTest, TheGridAlignmentsFromTheOutlineWindowAlignTheGlyph) {
  app::undo::SetCharCloneForEdit(&CharCloneForEdit);  // as the program wires it
  OutlineWindow* w = OpenInside();
  const std::vector<PathTriple> before = Outline(character_);
  Choose(465);
  const std::vector<PathTriple> aligned = Outline(character_);
  ASSERT_EQ(aligned.size(), before.size());
  EXPECT_FALSE(Same(aligned, before));
  for (const PathTriple& t : aligned) {
    EXPECT_EQ(t.on.x % (100 << 16), 0) << FixedToDouble(t.on.x);
    EXPECT_EQ(t.on.y % (100 << 16), 0) << FixedToDouble(t.on.y);
  }
  Send(w->ViewObject(), kMsgZeruViewUpdate);  // the framework's idle update: the menus follow
  Choose(app::documents::kItemUndo);
  EXPECT_TRUE(Same(Outline(character_), before));
  Choose(576);
  EXPECT_EQ(TagReal(character_, kTagWidth) % (100 << 16), 0) << FixedToDouble(TagReal(character_, kTagWidth));
  app::undo::SetCharCloneForEdit({});
}

// Clone copies the selected counter in place and starts the remembered transformation; a
// move then adds itself to it (as the arrow tool's drag does), and Duplicate places the next
// copy one more move away. Each is one command that Undo takes back.
TEST_F(OutlineMenusTest, CloneThenDuplicateRepeatsTheMoveMadeInBetween) {
  const ObjRef list = CompPathList(TagObject(character_, kTagPath));
  const ObjRef counter = MListAt(list, 1);
  for (int32_t i = 0; i < PathCountTriples(counter); ++i) {
    PathTriple t{};
    PathGetTriple(counter, i, t);
    t.on.flags |= kPointSelected;
    PathSetTriple(counter, i, t);
  }
  OutlineWindow* w = OpenInside();
  const auto contours = [&] { return CompPathList(TagObject(character_, kTagPath)); };
  const auto points = [&](int32_t c) {
    std::vector<FixedPoint> p;
    const ObjRef contour = MListAt(contours(), c);
    for (int32_t i = 0; i < PathCountTriples(contour); ++i) {
      PathTriple t{};
      PathGetTriple(contour, i, t);
      p.push_back({t.on.x, t.on.y});
    }
    return p;
  };
  const std::vector<FixedPoint> original = points(1);
  Send(w->ViewObject(), kMsgZeruViewUpdate);
  Choose(230);
  ASSERT_EQ(MListSize(contours()), 3);
  EXPECT_EQ(points(2).size(), original.size());
  for (size_t i = 0; i < original.size(); ++i) EXPECT_EQ(points(2)[i].x, original[i].x) << i;
  EXPECT_EQ(PathCountSelected(MListAt(contours(), 1), nullptr), 0) << "the original is deselected";
  EXPECT_EQ(PathCountSelected(MListAt(contours(), 2), nullptr), static_cast<int32_t>(original.size()));
  Send(w->ViewObject(), kMsgZeruViewUpdate);
  EXPECT_EQ(Text(app::documents::kItemUndo), "Undo &Clone\tCtrl+Z");  // the item's text, mnemonic and all

  // The move the arrow tool adds to the remembered transformation.
  const ObjRef manager = QlmDocDM(document_);
  XformRecord move{};
  XformSetTranslate(move, 30 << 16, 0);
  uint8_t active = 1;
  DMGetSetXForm(manager, &move, &active, false);
  Send(w->ViewObject(), kMsgZeruViewUpdate);
  Choose(220);
  ASSERT_EQ(MListSize(contours()), 4);
  for (size_t i = 0; i < original.size(); ++i) {
    EXPECT_EQ(points(3)[i].x, points(2)[i].x + (30 << 16)) << i;
    EXPECT_EQ(points(3)[i].y, points(2)[i].y) << i;
  }
  Send(w->ViewObject(), kMsgZeruViewUpdate);
  Choose(app::documents::kItemUndo);
  EXPECT_EQ(MListSize(contours()), 3);
}

// The Clockwise and Counterclockwise items carry the check mark of the direction the selected
// contour runs in; choosing the other one turns the contour, its marks then show the new
// direction, and Undo turns it back. Auto curvature, chosen on a selected point, switches the point's automatic handles on
// and, chosen again, off, its check mark showing the state.
TEST_F(OutlineMenusTest, DirectionAndAutoCurvatureItemsShowAndChangeTheSelectedPoint) {
  app::undo::SetCharCloneForEdit(&CharCloneForEdit);  // as the program wires it
  OutlineWindow* w = OpenInside();
  const auto outer = [this] { return MListAt(CompPathList(TagObject(character_, kTagPath)), 0); };
  const auto value = [this](uint16_t item) { return static_cast<int32_t>(Send(menu_, kMsgMMenuGetValue, int32_t(item))); };
  // The view shows the selection's direction when it paints.
  const auto painted = [&] {
    InvalidateRect(w->Handle(), nullptr, FALSE);
    hl::RunUntilIdle();
  };
  // One point of the outer contour selected, as a click would leave it.
  const auto select_first_point = [&] {
    PathTriple t{};
    PathGetTriple(outer(), 0, t);
    t.on.flags |= kPointSelected;
    PathSetTriple(outer(), 0, t);
    w->View().SetStateBits(kViewSelectionChanged);
    painted();
  };
  select_first_point();
  const int32_t clockwise = PathIsClockwise(outer());
  ASSERT_NE(clockwise, -1);
  EXPECT_EQ(value(440), clockwise);
  EXPECT_EQ(value(450), 1 - clockwise);

  Choose(clockwise == 1 ? 450 : 440);
  EXPECT_EQ(PathIsClockwise(outer()), 1 - clockwise);
  select_first_point();
  EXPECT_EQ(value(440), 1 - clockwise);
  EXPECT_EQ(value(450), clockwise);
  Send(w->ViewObject(), kMsgZeruViewUpdate);  // the framework's idle update: the menus follow
  Choose(app::documents::kItemUndo);
  EXPECT_EQ(PathIsClockwise(outer()), clockwise);

  select_first_point();
  const auto automatic = [&] {
    PathTriple t{};
    PathGetTriple(outer(), 0, t);
    return ((t.in.flags | t.out.flags) & kHandleAutomatic) != 0;
  };
  ASSERT_FALSE(automatic());
  EXPECT_EQ(value(500), 0);
  Choose(500);
  EXPECT_TRUE(automatic());
  select_first_point();
  EXPECT_EQ(value(500), 1);
  Choose(500);
  EXPECT_FALSE(automatic());
  app::undo::SetCharCloneForEdit({});
}

}  // namespace
