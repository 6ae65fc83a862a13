// The outline window's keys, lock bar and snapping on a real window: arrow keys nudge the
// selected points as one undoable move, keys pick tools and layers while the lock is closed,
// the lock bar follows the view, and the pointer snaps to the grid, points and guides.
#include "app/outline/lock_view.h"
#include "app/outline/outline_keys.h"
#include "app/outline/outline_registration.h"
#include "app/outline/outline_snap.h"
#include "app/documents/clipboard_road.h"
#include "app/documents/edit_commands.h"
#include "model/bitmaps/bitmap_object.h"
#include "model/document/characters.h"
#include "model/hints/char_hints.h"
#include "model/hints/hint_lists.h"
#include "runtime/collections/dict.h"
#include "runtime/numeric/xform.h"
#include "model/edit/edit_copy.h"
#include "model/edit/point_commands.h"
#include "model/edit/selection_queries.h"
#include "model/paths/point_types.h"
#include "app/tools/guides.h"
#include "app/tools/tool_framework.h"
#include "ui/framework/app/cursor.h"
#include "ui/framework/app/tool_globals.h"
#include "ui/framework/services/clipboard.h"
#include "runtime/collections/mstring.h"
#include "runtime/core/atom.h"
#include "tests/app/outline/outline_window_fixture.h"

namespace {

class OutlineInputTest : public OutlineWindowTest {
 protected:
  void SetUp() override {
    OutlineWindowTest::SetUp();
    // Nudge 10, grid 10, snapping distance 3 pixels.
    SetPreferenceStore({[](int n) -> intptr_t {
                          if (n == kPrefNudgeDistance || n == kPrefGridStep) return U(10);
                          return n == 17 ? 3 : n == kPrefUndoDepth ? 8 : 0;
                        },
                        [this](int n) -> void* { return n == 47 ? general_.data() : nullptr; }, nullptr});
    SetToolModifierSource([this] { return modifiers_; });
    // As the program's start-up wires them: the clipboard road and the glyph edit copies.
    app::documents::ConnectFrameworkClipboard();
    app::undo::SetCharCloneForEdit(&CharCloneForEdit);
  }
  void TearDown() override {
    app::undo::SetCharCloneForEdit(nullptr);
    app::documents::DisconnectFrameworkClipboard();
    SetToolModifierSource(nullptr);
    SetSnapSoundPlayer(nullptr);
    ResetSnapSound();
    OutlineWindowTest::TearDown();
  }
  ObjRef Contour() { return MListAt(CompPathList(TagObject(character_, kTagPath)), 0); }
  PathTriple Triple(int32_t i) {
    PathTriple t{};
    PathGetTriple(Contour(), i, t);
    return t;
  }
  void Select(int32_t i) {
    PathTriple t = Triple(i);
    t.on.flags |= kPointSelected;
    PathSetTriple(Contour(), i, t);
  }
  void Key(OutlineWindow* w, int32_t key) {
    Send(w->Object(), kMsg_MWinKeyDown, key, 0);
    hl::RunUntilIdle();
  }
  uint32_t modifiers_ = 0;
};

TEST(NudgeStep, ShiftMultipliesAndCapsLockDivides) {
  struct Case {
    uint32_t modifiers;
    Fixed step;
  };
  const Case cases[] = {{0, U(10)}, {0x01, U(100)}, {0x01 | 0x20, U(10)}, {0x20, U(1)}, {0x02 | 0x10, U(10)}};
  for (const Case& c : cases) EXPECT_EQ(NudgeStep(U(10), c.modifiers), c.step) << c.modifiers;
  // Integer division of the 16.16 value, towards zero.
  EXPECT_EQ(NudgeStep(U(0.1) + 3, 0x20), (U(0.1) + 3) / 10);
}

// The arrows reach the view through the window as the user presses them; each press is one
// "Move" of the selected point with its handles, and Undo puts the point back.
TEST_F(OutlineInputTest, ArrowKeysNudgeTheSelectionByTheSetDistanceAndUndoRestoresIt) {
  OutlineWindow* w = OpenInside();
  Select(3);
  const PathTriple before = Triple(3);
  const PathTriple other = Triple(4);
  SetFocus(w->Handle());
  struct Press {
    int vk;
    uint32_t modifiers;
    double dx, dy;
  };
  const Press presses[] = {{VK_LEFT, 0, -10, 0}, {VK_UP, 0x01, 0, 100}, {VK_RIGHT, 0x21, 10, 0}, {VK_DOWN, 0x20, 0, -1}};
  double x = 0, y = 0;
  for (const Press& p : presses) {
    modifiers_ = p.modifiers;
    hl::PressKey(p.vk);
    hl::RunUntilIdle();
    x += p.dx;
    y += p.dy;
    const PathTriple t = Triple(3);
    EXPECT_EQ(t.on.x - before.on.x, U(x)) << p.vk;
    EXPECT_EQ(t.on.y - before.on.y, U(y)) << p.vk;
    EXPECT_EQ(t.in.x - before.in.x, t.on.x - before.on.x);
    EXPECT_EQ(t.out.y - before.out.y, t.on.y - before.on.y);
    EXPECT_TRUE(t.on.flags & kPointSelected);
  }
  EXPECT_EQ(Triple(4).on.x, other.on.x);  // unselected points stay
  const ObjRef manager = QlmDocDM(document_);
  ASSERT_NE(DMCmdStkGetUndoCmd(manager), kNullObject);
  EXPECT_EQ(app::undo::CmdGetNumber(DMCmdStkGetUndoCmd(manager)), kMoveCommandNumber);
  // The bar shows the moved point.
  EXPECT_EQ(w->Bar().FieldText(19), FormatFeedbackNumber(before.on.x + U(x)) + "," +
                                        FormatFeedbackNumber(before.on.y + U(y)));
  for (int i = 0; i < 4; ++i) Send(w->ViewObject(), kMsgDoUndo);
  EXPECT_EQ(Triple(3).on.x, before.on.x);
  EXPECT_EQ(Triple(3).on.y, before.on.y);
}

TEST_F(OutlineInputTest, AnArrowWithNothingSelectedDoesNothing) {
  OutlineWindow* w = OpenInside();
  const PathTriple before = Triple(3);
  Key(w, kKeyLeft);
  EXPECT_EQ(Triple(3).on.x, before.on.x);
  EXPECT_EQ(DMCmdStkGetUndoCmd(QlmDocDM(document_)), kNullObject);
}

TEST_F(OutlineInputTest, TabDeselectsEverything) {
  OutlineWindow* w = OpenInside();
  Select(1);
  Select(5);
  Key(w, kKeyTab);
  for (int32_t i = 0; i < PathCountTriples(Contour()); ++i) EXPECT_FALSE(Triple(i).on.flags & kPointSelected) << i;
}

// With the lock closed, digits pick tools and letters layers; Caps Lock shows and hides a
// layer instead; with the lock open (Enter) neither happens.
TEST_F(OutlineInputTest, KeysPickToolsAndLayersOnlyWhileTheLockIsClosed) {
  OutlineWindow* w = OpenInside();
  OutlineView& v = w->View();
  Key(w, '4');
  EXPECT_EQ(v.CurrentTool(), ToolInstance(kClassLineTool));
  Key(w, '`');
  EXPECT_EQ(v.CurrentTool(), ToolInstance(kClassSelectTool));
  Key(w, 'h');
  EXPECT_EQ(v.SelectedLayer(), kLayerHints);
  Key(w, 'O');
  EXPECT_EQ(v.SelectedLayer(), kLayerOutline);
  modifiers_ = 0x20;  // Caps Lock: "g" hides the Guides layer without selecting it
  Key(w, 'g');
  EXPECT_EQ(v.SelectedLayer(), kLayerOutline);
  EXPECT_FALSE(v.VisibleLayers() & kVisibleGuides);
  Key(w, 'g');
  EXPECT_TRUE(v.VisibleLayers() & kVisibleGuides);
  modifiers_ = 0;

  Key(w, kKeyReturn);
  EXPECT_TRUE(v.State() & kViewLockOpen);
  Key(w, '4');
  EXPECT_EQ(v.CurrentTool(), ToolInstance(kClassSelectTool));
  Key(w, 'h');
  EXPECT_EQ(v.SelectedLayer(), kLayerOutline);
}

// The lock bar shows the view's lock (locked while the lock bit is clear), draws its
// stand-in characters, and a click on its lock button toggles the lock.
TEST_F(OutlineInputTest, TheLockBarFollowsAndTogglesTheLock) {
  OutlineWindow* w = OpenInside();
  const ObjRef lock = w->LockViewObject();
  ASSERT_NE(lock, kNullObject);
  EXPECT_EQ(LockViewFlags(lock), kLockLocked | kLockInfoVisible);
  Key(w, kKeyReturn);
  EXPECT_EQ(LockViewFlags(lock) & kLockLocked, 0u);

  struct Texts {
    uint32_t flags;
    const char* shown;
  };
  const Texts texts[] = {{0, " UO"}, {kLockDirectionKnown | kLockClockwise | kLockLocked | kLockInfoVisible, "<LI"},
                         {kLockDirectionKnown, ">UO"}};
  for (const Texts& t : texts) {
    const LockCellTexts c = LockViewCellTexts(t.flags);
    EXPECT_EQ(std::string({c.direction, c.lock, c.info}), t.shown) << t.flags;
  }

  // A click on the middle button closes the lock again.
  const RECT at = w->LockFrame();
  hl::Click(w->Handle(), at.left + kLockCellWidth + kLockCellWidth / 2, (at.top + at.bottom) / 2);
  hl::RunUntilIdle();
  EXPECT_FALSE(w->View().State() & kViewLockOpen);
  EXPECT_TRUE(LockViewFlags(lock) & kLockLocked);
  // The direction button sends nothing while the direction is unknown.
  hl::Click(w->Handle(), at.left + kLockCellWidth / 2, (at.top + at.bottom) / 2);
  hl::RunUntilIdle();
  EXPECT_FALSE(w->View().State() & kViewLockOpen);
  hl::SavePng(w->Handle(), std::string(QUILL_BUILD_DIR) + "/outline_window_lock.png");

  // Each button's tooltip is its own help text, by the cell under the point.
  const struct {
    double x;
    const char16_t* begins;
  } tips[] = {{3, u"Reverses the direction"}, {20, u"Click to toggle the lock."}, {30, u"Toggles the visibility"}};
  for (const auto& t : tips) {
    const auto* text = reinterpret_cast<const char16_t*>(Send(lock, kMsgGetHelpString, int32_t(t.x * 65536), 0));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(std::u16string_view(text).starts_with(t.begins)) << t.x;
  }
}

TEST(RoundToStep, NearestMultipleHalvesUpwards) {
  struct Case {
    double value, step, expected;
  };
  const Case cases[] = {{14.9, 10, 10}, {15.0, 10, 20}, {-15.0, 10, -10}, {-15.1, 10, -20}, {0.26, 0.5, 0.5}, {7, 0, 7}};
  for (const Case& c : cases) EXPECT_EQ(RoundToStep(U(c.value), c.step), U(c.expected)) << c.value << " by " << c.step;
}

// Grid first; a point or guide near the unsnapped position wins over it, a point over a
// guide. The snap sound plays when the kind of snap changes.
TEST_F(OutlineInputTest, SnapsFollowTheSwitchesInTheirOrder) {
  OutlineWindow* w = OpenInside();
  OutlineView& v = w->View();
  const ObjRef guides = NewGuidelines();
  GLAdd(guides, U(-300), true);  // a horizontal guide at y = -300
  PutObject(character_, kTagGuidelines, kTagHandOver, guides);
  const PathTriple t = Triple(3);
  std::vector<int> sounds;
  general_[17] = 1;
  SetSnapSoundPlayer([&](int kind) { sounds.push_back(kind); });
  struct Case {
    uint32_t switches;
    FixedPoint from;
    FixedPoint expected;
    int kind;
  };
  const Fixed near = U(2);  // within the 3-pixel tolerance at any fitted scale below 1.5
  const Case cases[] = {
      {kViewSnapGrid, {U(-514.9), U(-515.0)}, {U(-510), U(-510)}, kSnapNone},
      {kViewSnapPoints, {t.on.x + near, t.on.y - near}, {t.on.x, t.on.y}, kSnapPoint},
      {kViewSnapPoints | kViewSnapGrid, {t.on.x + near, t.on.y}, {t.on.x, t.on.y}, kSnapPoint},
      {kViewSnapPoints, {t.on.x + near, t.on.y}, {t.on.x, t.on.y}, kSnapPoint},
      {kViewSnapGuides, {U(-517), U(-300) + near}, {U(-517), U(-300)}, kSnapGuide},
      {kViewSnapGuides | kViewSnapGrid, {U(-517), U(-301)}, {U(-520), U(-300)}, kSnapGuide},
      {0, {U(-517), U(-300) + near}, {U(-517), U(-300) + near}, kSnapNone},
      {kViewSnapGuides, {U(-400), U(-300) - near}, {U(-400), U(-300)}, kSnapGuide},
  };
  for (const Case& c : cases) {
    v.SetSnap(kViewSnapGrid | kViewSnapPoints | kViewSnapGuides, false);
    v.SetSnap(c.switches, true);
    FixedPoint p = c.from;
    int kind = 0;
    v.RunOnScreen([&] { kind = SnapOutlinePoint(v, p, true); });
    EXPECT_EQ(kind, c.kind) << c.switches;
    EXPECT_EQ(p.x, c.expected.x) << c.switches;
    EXPECT_EQ(p.y, c.expected.y) << c.switches;
  }
  // Point (once while it stays on points), guide, then guide again after no snap.
  EXPECT_EQ(sounds, (std::vector<int>{kSnapPoint, kSnapGuide, kSnapGuide}));
}

}  // namespace

namespace {

// The key view's glyph blackboard is pushed with the view's and the bar's requests on it: a
// posted track fact reaches both, and the application's tool reaches the view.
TEST_F(OutlineInputTest, TrackAndToolFactsReachTheViewAndTheBarThroughTheBlackboards) {
  using app::facts::Fact;
  using app::facts::FactName;
  OutlineWindow* w = OpenInside();
  OutlineView& v = w->View();
  const uint32_t word = v.Notifications().Registrations();
  EXPECT_EQ(word & (kRegPushEdited | kRegTrackOutline | kRegInfoOutline | kRegAppFacts),
            kRegPushEdited | kRegTrackOutline | kRegInfoOutline | kRegAppFacts);
  const ObjRef tool = ToolInstance(kClassSelectTool);
  const int paints = w->Bar().PaintCount();
  app::facts::PostAppFact(FactName(Fact::kTrackBegin), tool);
  EXPECT_TRUE(v.State() & kViewTracking);
  EXPECT_EQ(v.TrackedTool(), tool);
  EXPECT_GT(w->Bar().PaintCount(), paints);  // the bar asked the tool for its feedback
  app::facts::PostAppFact(FactName(Fact::kTrackEnd), tool);
  EXPECT_FALSE(v.State() & kViewTracking);

  Send(app_, kMsgAAppSetTool, ToolInstance(kClassLineTool));
  EXPECT_EQ(v.CurrentTool(), ToolInstance(kClassLineTool));
  app::facts::PostAppFactNumber(FactName(Fact::kSelectedLayer), kLayerGuides);
  EXPECT_EQ(v.SelectedLayer(), kLayerGuides);

  // Closed, the window's requests are gone: a later post reaches nobody.
  CloseAllOutlineWindows();
  app::facts::PostAppFact(FactName(Fact::kTrackBegin), tool);
}

// The key view hears its font's facts: a change of the font on the font's blackboard and an
// interpolation link update on the application's ask it to redraw, and its font's blackboard
// is on the application's stack while it is key.
TEST_F(OutlineInputTest, FontFactsReachTheViewThroughTheFontAndApplicationBlackboards) {
  using app::facts::Fact;
  using app::facts::FactName;
  OutlineWindow* w = OpenInside();
  OutlineView& v = w->View();
  EXPECT_EQ(v.Notifications().Registrations() & (kRegFontFacts | kRegInterpLink | kRegPushFont),
            kRegFontFacts | kRegInterpLink | kRegPushFont);
  const ObjRef font_bb = v.Notifications().FontBlackboard();
  ASSERT_NE(font_bb, kNullObject);
  const int16_t depth = app::facts::AADepth(app_);
  struct Case {
    ObjRef board;
    Fact fact;
  };
  const Case cases[] = {{font_bb, Fact::kDictChanged},
                        {font_bb, Fact::kEmChanged},
                        {app::facts::AAppGetBlackBoard(app_), Fact::kUpdateInterpLink}};
  for (const Case& c : cases) {
    v.ClearStateBits(kViewRedraw);
    app::facts::BlackBoardPut(c.board, FactName(c.fact), font_);
    EXPECT_TRUE(v.State() & kViewRedraw) << int(c.fact);
  }
  CloseAllOutlineWindows();
  EXPECT_LT(app::facts::AADepth(app_), depth) << "the font's blackboard left the stack with the view";
  // Its requests went with it: a later change reaches nobody.
  app::facts::BlackBoardPut(font_bb, FactName(Fact::kDictChanged), font_);
}

}  // namespace

namespace {

// With the button up the bar follows the pointer in glyph units (the tool answers "TrackUp").
TEST_F(OutlineInputTest, TheBarShowsWhereThePointerIs) {
  OutlineWindow* w = OpenInside();
  const double s = FixedToDouble(w->View().Scale());
  const POINT at = ClientPixel(w, U(100), U(200));
  hl::MoveMouse(w->Handle(), at.x, at.y);
  hl::RunUntilIdle();
  EXPECT_NEAR(FixedToDouble(w->Bar().Position().x), 100, 1 / s);
  EXPECT_NEAR(FixedToDouble(w->Bar().Position().y), 200, 1 / s);
  EXPECT_TRUE(w->Bar().VisibleFields() & (1u << 18));
  EXPECT_EQ(w->Bar().FieldText(18), FormatFeedbackNumber(w->Bar().Position().x) + "," +
                                        FormatFeedbackNumber(w->Bar().Position().y));
}

}  // namespace

namespace {

// The lock bar's third button hides the feedback bar: the view takes its strip, the glyph
// keeps its place on the screen, the bar's requests are withdrawn; a second click undoes it.
TEST_F(OutlineInputTest, TheInfoButtonHidesAndShowsTheFeedbackBar) {
  OutlineWindow* w = OpenInside();
  OutlineView& v = w->View();
  const ObjRef content = ObjRef(Send(w->Object(), kMsgMWinGetContentView));
  const int height = v.ViewHeight();
  const POINT point = ClientPixel(w, U(500), U(500));
  const RECT lock = w->LockFrame();
  const auto click_info = [&] {
    hl::Click(w->Handle(), lock.left + 2 * kLockCellWidth + kLockCellWidth / 2, (lock.top + lock.bottom) / 2);
    hl::RunUntilIdle();
  };
  click_info();
  EXPECT_FALSE(v.State() & kViewInfoBar);
  EXPECT_FALSE(LockViewFlags(w->LockViewObject()) & kLockInfoVisible);
  EXPECT_EQ(v.ViewHeight(), height + kFeedbackBarHeight);
  EXPECT_EQ(w->ViewOrigin().y, 0);
  EXPECT_EQ(MListIndex(ui::framework::ViewSubviews(content), v.InfoViewObject()), -1);
  EXPECT_FALSE(v.Notifications().Registrations() & kRegInfoOutline);
  const POINT moved = ClientPixel(w, U(500), U(500));
  EXPECT_NEAR(moved.x, point.x, 1);
  EXPECT_NEAR(moved.y, point.y, 1);
  hl::SavePng(w->Handle(), std::string(QUILL_BUILD_DIR) + "/outline_window_no_bar.png");

  click_info();
  EXPECT_TRUE(v.State() & kViewInfoBar);
  EXPECT_TRUE(LockViewFlags(w->LockViewObject()) & kLockInfoVisible);
  EXPECT_EQ(v.ViewHeight(), height);
  EXPECT_GE(MListIndex(ui::framework::ViewSubviews(content), v.InfoViewObject()), 0);
  EXPECT_TRUE(v.Notifications().Registrations() & kRegInfoOutline);
  const POINT back = ClientPixel(w, U(500), U(500));
  EXPECT_NEAR(back.y, point.y, 1);
}

}  // namespace

namespace {

// The lock bar's direction button shows the direction of the contours holding the selection
// (TrueType outer contours run clockwise, holes counter-clockwise); mixed or none is unknown.
TEST_F(OutlineInputTest, TheDirectionButtonFollowsTheSelectedContours) {
  OutlineWindow* w = OpenInside();
  const ObjRef lock = w->LockViewObject();
  const ObjRef list = CompPathList(TagObject(character_, kTagPath));
  ASSERT_EQ(MListSize(list), 2);
  const auto select_in = [&](int32_t contour, bool on) {
    PathTriple t{};
    PathGetTriple(MListAt(list, contour), 0, t);
    t.on.flags = on ? t.on.flags | kPointSelected : t.on.flags & ~kPointSelected;
    PathSetTriple(MListAt(list, contour), 0, t);
    w->View().SetStateBits(kViewSelectionChanged);
    w->View().UpdateScreen();
  };
  const uint32_t direction = kLockDirectionKnown | kLockClockwise;
  EXPECT_EQ(LockViewFlags(lock) & direction, 0u);
  select_in(0, true);
  const int outer = PathIsClockwise(MListAt(list, 0));
  EXPECT_EQ(CharSelectionDirection(character_), outer);
  EXPECT_EQ(LockViewFlags(lock) & direction, outer == 1 ? direction : kLockDirectionKnown);
  select_in(1, true);
  EXPECT_NE(PathIsClockwise(MListAt(list, 1)), outer);
  EXPECT_EQ(CharSelectionDirection(character_), -1);
  EXPECT_EQ(LockViewFlags(lock) & kLockDirectionKnown, 0u);
  select_in(0, false);
  EXPECT_EQ(CharSelectionDirection(character_), 1 - outer);
}

}  // namespace

namespace {

// With the lock open a typed character shows its glyph in the same window, retitled.
TEST_F(OutlineInputTest, TypingWithTheLockOpenShowsThatGlyph) {
  OutlineWindow* w = OpenInside();
  Key(w, kKeyReturn);
  Key(w, 'b');
  const ObjRef shown = w->View().Character();
  EXPECT_NE(shown, character_);
  EXPECT_EQ(shown, FontGetChar(font_, FontGetCharNumByUnicode(font_, 'b'), nullptr, false));
  EXPECT_EQ(w->Title(), "DejaVu Sans: b[0062]");
  Key(w, 'a');
  EXPECT_EQ(w->View().Character(), character_);
  EXPECT_EQ(w->Title(), "DejaVu Sans: a[0061]");
}

// The Delete key and the Points menu act on the selected points of the edited glyph, each
// as one command named for it that Undo takes back.
TEST_F(OutlineInputTest, DeleteKeyAndPointsMenuAreUndoableCommandsOnTheSelection) {
  OutlineWindow* w = OpenInside();
  const ObjRef manager = QlmDocDM(document_);
  const auto last = [&] { return app::undo::CmdGetNumber(DMCmdStkGetUndoCmd(manager)); };
  const int32_t n = PathCountTriples(Contour());
  Select(3);
  Key(w, kKeyDelete);
  EXPECT_EQ(last(), kClearCommandNumber);
  EXPECT_EQ(PathCountTriples(Contour()), n - 1);
  EXPECT_FALSE(PathIsClosed(Contour()));
  Send(w->ViewObject(), kMsgDoUndo);
  EXPECT_EQ(PathCountTriples(Contour()), n);
  EXPECT_TRUE(PathIsClosed(Contour()));
  ASSERT_TRUE(Triple(3).on.flags & kPointSelected);
  Send(w->ViewObject(), kMsgDoRetractBCPs);
  EXPECT_EQ(last(), kRetractHandlesNumber);
  EXPECT_EQ(Triple(3).out.x, Triple(3).on.x);
  // Choosing the menu's first item (curve point) sets the group's value, then sends the command.
  Send(menu_, kMsgMMenuSetValue, 510, 0);
  Send(w->ViewObject(), kMsgDoPointType);
  EXPECT_EQ(last(), kChangePointTypeNumber);
  EXPECT_NE(Triple(3).on.flags & kPointCurve, 0);
  Select(5);
  Send(w->ViewObject(), kMsgDoAlignPoints);
  EXPECT_EQ(last(), kAlignPointsNumber);
  const PathTriple a = Triple(3), b = Triple(5);
  EXPECT_TRUE(a.on.x == b.on.x || a.on.y == b.on.y);
  Send(w->ViewObject(), kMsgDoSplitPoints);
  EXPECT_EQ(last(), kSplitPointsNumber);
  EXPECT_FALSE(PathIsClosed(Contour()));
  for (int i = 0; i < 4; ++i) Send(w->ViewObject(), kMsgDoUndo);
  EXPECT_TRUE(PathIsClosed(Contour()));
  EXPECT_EQ(Triple(3).on.flags & kPointCurve, 0);
}

// Copy takes the selected contour alone (no hints) with a trail text naming the font, Cut
// then clears it as one command, and Paste brings it back as one command that Undo takes away.
TEST_F(OutlineInputTest, CopyCutAndPasteOfTheSelectionAreUndoableCommands) {
  OutlineWindow* w = OpenInside();
  const ObjRef manager = QlmDocDM(document_);
  const auto last = [&] { return app::undo::CmdGetNumber(DMCmdStkGetUndoCmd(manager)); };
  const auto contours = [&] { return MListSize(CompPathList(TagObject(character_, kTagPath))); };
  PutObject(font_, kTagName, kTagHandOver, NewMString(kClassMString, "DejaVuSans"));
  ASSERT_EQ(contours(), 2);
  const int32_t n = PathCountTriples(Contour());
  for (int32_t i = 0; i < n; ++i) Select(i);
  PutObject(character_, kTagHints, kTagHandOver, ObjectNew(kClassCharHint));

  Send(w->ViewObject(), kMsgDoCopy);
  const ObjRef clip = ui::framework::InternalClipboard();
  ASSERT_EQ(MListSize(clip), 1);
  const ObjRef copy = MListAt(clip, 0);
  ASSERT_EQ(MListSize(CompPathList(TagObject(copy, kTagPath))), 1);
  EXPECT_EQ(PathCountTriples(TagObject(copy, kTagPath)), n);
  EXPECT_FALSE(TagKnown(copy, kTagHints));
  ASSERT_TRUE(TagKnown(copy, kTagNoticeTrail));
  EXPECT_EQ(ArrayGetCount(TagObject(copy, kTagNoticeTrail)), 1);
  EXPECT_EQ(DMCmdStkGetUndoCmd(manager), kNullObject);

  Send(w->ViewObject(), kMsgDoCut);
  EXPECT_EQ(contours(), 1);
  EXPECT_EQ(last(), 140);
  EXPECT_EQ(MListSize(ui::framework::InternalClipboard()), 1);

  Send(w->ViewObject(), kMsgDoPaste);
  EXPECT_EQ(contours(), 2);
  EXPECT_EQ(last(), 160);
  EXPECT_EQ(PathCountTriples(MListAt(CompPathList(TagObject(character_, kTagPath)), 1)), n);
  Send(w->ViewObject(), kMsgDoUndo);
  EXPECT_EQ(contours(), 1);
  Send(w->ViewObject(), kMsgDoUndo);
  EXPECT_EQ(contours(), 2);
}

// Paste in the outline view is the document view's paste: each glyph of the character
// selection takes the clipboard item its place gives it (i mod n), as one command each.
TEST_F(OutlineInputTest, PasteSpreadsTheCopiedItemsOverTheSelectedGlyphsInTurn) {
  OutlineWindow* w = OpenInside();
  const ObjRef items = Retain(NewMList(kClassMList, kClassTagDict));
  for (int width : {100, 200, 300}) {
    const ObjRef item = NewDict(kClassTagDict, 0);
    PutReal(item, kTagWidth, 0, U(width));
    MListInsLast(items, item);
  }
  ui::framework::ExportToClipboard(ui::framework::kClipInternal, items);
  Release(items);
  const ObjRef targets = NewMList(kClassMList, 0);
  for (int32_t code = 'b'; code <= 'f'; ++code) MListInsLast(targets, FontGetChar(font_, code, nullptr, true));
  app::facts::PostCharSelection(targets);
  Send(w->ViewObject(), kMsgDoPaste);
  std::vector<int> widths;
  for (int32_t code = 'b'; code <= 'f'; ++code) widths.push_back(TagReal(FontGetChar(font_, code, nullptr, false), kTagWidth) >> 16);
  EXPECT_EQ(widths, (std::vector<int>{100, 200, 300, 100, 200}));
}

// A pasted component announces "RefsChanged": the document then knows that the glyph uses
// the component's glyph, and forgets it again when the paste is undone.
TEST_F(OutlineInputTest, PastedComponentsRelinkWhoUsesWhom) {
  OutlineWindow* w = OpenInside();
  const ObjRef manager = QlmDocDM(document_);
  const ObjRef part = FontGetChar(font_, 'o', nullptr, true);
  MListInsLast(CompPathList(TagObject(part, kTagPath)), static_cast<ObjRef>(Send(Contour(), kMsgClone)));
  const ObjRef item = NewDict(kClassTagDict, 0);
  PutObject(item, kTagPath, kTagHandOver, NewCompPath());
  XformRecord placement{};
  XformSetTranslate(placement, U(600), 0);
  MListInsLast(CompPathList(TagObject(item, kTagPath)), NewCharComp(font_, placement, 'o'));
  const ObjRef items = Retain(NewMList(kClassMList, kClassTagDict));
  MListInsLast(items, item);
  ui::framework::ExportToClipboard(ui::framework::kClipInternal, items);
  Release(items);
  const ObjRef used_by = DMGetCompRefs(manager);
  ASSERT_EQ(Send(used_by, kMsgMDictKnown, part), 0);
  Send(w->ViewObject(), kMsgDoPaste);
  EXPECT_EQ(CountCharComps(character_), 1);
  EXPECT_EQ(Send(used_by, kMsgMDictKnown, part), 1);
  Send(w->ViewObject(), kMsgDoUndo);
  EXPECT_EQ(CountCharComps(character_), 0);
  EXPECT_EQ(Send(used_by, kMsgMDictKnown, part), 0);
}

// Copy component of another font's glyph pasted into this glyph gives a component of the
// glyph of the same number in this font.
TEST_F(OutlineInputTest, CopyComponentFromAnotherFontPastesAComponentOfThisFont) {
  OutlineWindow* w = OpenInside();
  const ObjRef other = Retain(static_cast<ObjRef>(SendToClass(kClassQlmDoc, kMsgNew)));
  const ObjRef source = FontGetChar(TagObject(other, kTagFont), 'o', nullptr, true);
  MListInsLast(CompPathList(TagObject(source, kTagPath)), static_cast<ObjRef>(Send(Contour(), kMsgClone)));
  MListInsLast(CompPathList(TagObject(FontGetChar(font_, 'o', nullptr, true), kTagPath)),
               static_cast<ObjRef>(Send(Contour(), kMsgClone)));
  app::facts::PostCharSelection(source);
  Send(w->ViewObject(), kMsgDoGetPart);
  app::facts::PostCharSelection(character_);
  Send(w->ViewObject(), kMsgDoPaste);
  const ObjRef list = CompPathList(TagObject(character_, kTagPath));
  ObjRef component = kNullObject;
  for (int32_t i = 0; i < MListSize(list); ++i) {
    if (IsKindOf(MListAt(list, i), kClassCharCompPath)) component = MListAt(list, i);
  }
  ASSERT_NE(component, kNullObject);
  EXPECT_EQ(CharCompNumber(component), 'o');
  EXPECT_EQ(CharCompFont(component), font_);
  Release(other);
  // The composite information dialog's paste of a component by number: one more component.
  app::documents::PasteComponentOfGlyph(w->ViewObject(), font_, 'o');
  EXPECT_EQ(CountCharComps(character_), 2);
}

// Pasted images land in the template glyph, never in the outline; pasted with contours they
// come only when the template already has images.
TEST_F(OutlineInputTest, PastedImagesGoToTheTemplateGlyph) {
  OutlineWindow* w = OpenInside();
  const ObjRef templ = w->View().TemplateCharacter();
  ASSERT_NE(templ, kNullObject);
  bitmaps::RegisterBitmapClasses();
  const auto images_of = [](ObjRef c) {
    return TagKnown(c, kTagBits) && TagObject(c, kTagBits) != kNullObject ? MListSize(TagObject(c, kTagBits)) : 0;
  };
  const auto put_item = [&](bool with_path) {
    const ObjRef item = NewDict(kClassTagDict, 0);
    const bitmaps::GlyphRect bounds{U(0), U(0), U(49), U(49)};
    const ObjRef bits = NewMList(kClassMListExt, kClassBitmap);
    MListInsLast(bits, bitmaps::NewBitmapObject(kClassBitmap, &bounds));
    PutObject(item, kTagBits, kTagHandOver, bits);
    if (with_path) {
      PutObject(item, kTagPath, kTagHandOver, NewCompPath());
      MListInsLast(CompPathList(TagObject(item, kTagPath)), static_cast<ObjRef>(Send(Contour(), kMsgClone)));
    }
    const ObjRef items = Retain(NewMList(kClassMList, kClassTagDict));
    MListInsLast(items, item);
    ui::framework::ExportToClipboard(ui::framework::kClipInternal, items);
    Release(items);
  };
  const auto contours = [&] { return MListSize(CompPathList(TagObject(character_, kTagPath))); };
  put_item(false);
  Send(w->ViewObject(), kMsgDoPaste);
  EXPECT_EQ(images_of(templ), 1);
  EXPECT_EQ(images_of(character_), 0);
  Send(w->ViewObject(), kMsgDoUndo);
  EXPECT_EQ(images_of(templ), 0);

  put_item(true);  // contours too, and the template has no images: the images stay behind
  Send(w->ViewObject(), kMsgDoPaste);
  EXPECT_EQ(contours(), 3);
  EXPECT_EQ(images_of(templ), 0);
  Send(w->ViewObject(), kMsgDoUndo);
  put_item(false);
  Send(w->ViewObject(), kMsgDoPaste);
  put_item(true);  // now it has one: both arrive, each where it belongs
  Send(w->ViewObject(), kMsgDoPaste);
  EXPECT_EQ(contours(), 3);
  EXPECT_EQ(images_of(templ), 2);
  EXPECT_EQ(images_of(character_), 0);
}

// The Hints items follow what the glyph's selection allows, and each hint command is one
// undoable step on the outline glyph.
TEST_F(OutlineInputTest, HintItemsFollowTheSelectionAndEachCommandIsOneUndoableStep) {
  OutlineWindow* w = OpenInside();
  const ObjRef manager = QlmDocDM(document_);
  const auto last = [&] {
    const ObjRef command = DMCmdStkGetUndoCmd(manager);
    return command != kNullObject ? app::undo::CmdGetNumber(command) : -1;
  };
  const auto item = [&](uint16_t number) {
    const auto index = ui::framework::FindElement(menu_, number);
    return index ? ui::framework::LoadElement(menu_, *index) : ui::framework::MenuElement{};
  };
  const auto enabled = [&](uint16_t number) { return (item(number).state & ui::framework::kElementEnabled) != 0; };
  const auto update = [&] {
    w->View().SetStateBits(kViewSelectionChanged);
    w->View().UpdateScreen();
  };
  const auto stems = [&] {
    const ObjRef set = TagKnown(character_, kTagHints) ? TagObject(character_, kTagHints) : kNullObject;
    return set != kNullObject && GetHintOfType(set, 0, 1) != kNullObject ? CharHintCount(set, 0) : 0;
  };
  // Two points of the glyph's outer contour that lie apart on x.
  int32_t a = 0, b = 1;
  while (b < PathCountTriples(Contour()) &&
         std::llabs(int64_t{Triple(b).on.x} - Triple(a).on.x) < U(100)) {
    ++b;
  }
  ASSERT_LT(b, PathCountTriples(Contour()));
  update();
  for (uint16_t n : {830, 840, 850, 860, 880, 890, 900}) EXPECT_FALSE(enabled(n)) << n;
  EXPECT_TRUE(enabled(910));
  EXPECT_TRUE(enabled(920));
  EXPECT_NE(item(920).value, 0);  // automatic hints kept

  Select(a);
  Select(b);
  update();
  EXPECT_TRUE(enabled(830));
  EXPECT_FALSE(enabled(850));
  const int32_t before = stems();
  Send(w->ViewObject(), kMsgDoMakeVerticalStemHint);
  EXPECT_EQ(last(), 830);
  EXPECT_EQ(stems(), before + 1);
  update();
  EXPECT_EQ(item(920).value, 0);  // the hints are now edited by hand

  // The new stem selected: Change hint direction reverses it, as its own step.
  const ObjRef set = TagObject(character_, kTagHints);
  const ObjRef list = GetHintOfType(set, 0, 1);
  int32_t index = 0;
  for (; index < CharHintCount(set, 0); ++index) {
    Hint h;
    GetNdxHint(list, index, &h);
    if (std::minmax(h.v[0], h.v[1]) == std::minmax(Triple(a).on.x, Triple(b).on.x)) break;
  }
  ASSERT_LT(index, CharHintCount(set, 0));
  SetHintNdxFlags(list, index, HintNdxFlags(list, index) | kHintSelected);
  Hint made;
  GetNdxHint(list, index, &made);
  update();
  EXPECT_TRUE(enabled(900));
  Send(w->ViewObject(), kMsgDoChangeHintDirection);
  EXPECT_EQ(last(), 900);
  Hint flipped;
  GetNdxHint(GetHintOfType(TagObject(character_, kTagHints), 0, 1), index, &flipped);
  EXPECT_EQ(flipped.v[0], made.v[1]);
  EXPECT_EQ(flipped.v[1], made.v[0]);

  Send(w->ViewObject(), kMsgDoUndo);
  Send(w->ViewObject(), kMsgDoUndo);
  EXPECT_EQ(stems(), before);
}

// The Edit and Points items follow what is selected in the glyph as the view updates.
TEST_F(OutlineInputTest, PointsMenuItemsAreEnabledByTheSelection) {
  OutlineWindow* w = OpenInside();
  const auto enabled = [&](uint16_t item) {
    const auto index = ui::framework::FindElement(menu_, item);
    return index && (ui::framework::LoadElement(menu_, *index).state & ui::framework::kElementEnabled) != 0;
  };
  struct Case {
    const char* name;
    std::vector<int32_t> selected;
    std::vector<uint16_t> on, off;
  };
  const Case cases[] = {
      {"nothing selected", {}, {140, 150, 160, 465, 271, 295}, {170, 440, 460, 470, 480, 490, 500, 510, 220, 272}},
      {"one point", {3}, {170, 440, 450, 470, 480, 490, 500, 510, 220, 230, 790, 271}, {460, 272, 300}},
      {"two points", {3, 5}, {170, 460, 500, 510}, {271, 295}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PathDeselectAll(Contour());
    for (int32_t i : c.selected) Select(i);
    w->View().SetStateBits(kViewSelectionChanged);
    w->View().UpdateScreen();
    for (uint16_t item : c.on) EXPECT_TRUE(enabled(item)) << item;
    for (uint16_t item : c.off) EXPECT_FALSE(enabled(item)) << item;
  }
}

// The tools' cursors come from the program's cursor resources by name (start-up's arrow
// too), and the lock bar draws its icon resources instead of the stand-in characters.
TEST_F(OutlineInputTest, ToolCursorsAndLockIconsAreLoadedFromTheResources) {
  OutlineWindow* w = OpenInside();
  for (const char* name : {"arrow", "cross", "chainsaw", "star", "Hand", "MagnifyPlus", "MagnifyMinus", "MagnifyEmpty",
                           "Ruler", "Pencil", "Eraser", "Transpose"}) {
    const ObjRef cursor = ui::framework::FindMCursorNamed(name);
    ASSERT_NE(cursor, kNullObject) << name;
    EXPECT_NE(ui::framework::CursorHandle(cursor), nullptr) << name;
  }
  ui::framework::InitToolGlobals();
  MakeOutlineToolInstances();  // as start-up makes them (the fixture's have no cursors)
  EXPECT_EQ(ui::framework::ArrowCursor(), ui::framework::FindMCursorNamed("arrow"));
  for (ClassId tool : {kClassSelectTool, kClassPenTool, kClassKnifeTool, kClassScaleTool, kClassMagnifyTool}) {
    EXPECT_NE(ToolCursor(ToolInstance(tool)), kNullObject) << tool;
  }
  EXPECT_EQ(ToolCursor(ToolInstance(kClassPenTool)), ui::framework::FindMCursorNamed("cross"));

  const struct {
    uint32_t flags;
    LockCellIcons icons;
  } states[] = {{0, {308, 310, 312}}, {kLockDirectionKnown | kLockClockwise | kLockLocked | kLockInfoVisible, {306, 309, 311}},
                {kLockDirectionKnown, {307, 310, 312}}};
  for (const auto& s : states) {
    const LockCellIcons i = LockViewCellIcons(s.flags);
    EXPECT_EQ(std::vector<int>({i.direction, i.lock, i.info}),
              std::vector<int>({s.icons.direction, s.icons.lock, s.icons.info}));
  }
  // The locked padlock's body is solid black in the middle cell; the stand-in 'L' would
  // leave most of that square white.
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 3 * kLockCellWidth, 14);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const RECT area{0, 0, 3 * kLockCellWidth, 14};
  PaintLockView(kLockLocked, dc, area);
  int black = 0;
  for (int y = 8; y <= 11; ++y) {
    for (int x = kLockCellWidth + 4; x <= kLockCellWidth + 9; ++x) black += GetPixel(dc, x, y) == RGB(0, 0, 0);
  }
  EXPECT_EQ(black, 24);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  (void)w;
}

}  // namespace


namespace {

// Align points on a selection 100 units wide and 20 high: a horizontal line through its
// bottom edge (the smaller y), or its top with Alt; on one 20 wide and 100 high a vertical line
// through its left edge, or its right with Alt.
TEST_F(OutlineInputTest, AlignPointsUsesTheBottomOrLeftEdgeAndTheOtherWithAlt) {
  OutlineWindow* w = OpenInside();
  struct Case {
    double x1, y1;
    uint32_t modifiers;
    double ax, ay, bx, by;  // where the two points go
  };
  const Case cases[] = {
      {200, 120, 0, 100, 100, 200, 100},
      {200, 120, kToolAlt, 100, 120, 200, 120},
      {120, 200, 0, 100, 100, 100, 200},
      {120, 200, kToolAlt, 120, 100, 120, 200},
  };
  for (const Case& c : cases) {
    const ObjRef line = ObjectNew(kClassCubicPath);
    PathMoveto(line, U(100), U(100));
    PathLineto(line, U(c.x1), U(c.y1));
    CharCleanupPaths(line, kNullObject);
    MListInsFirst(CompPathList(TagObject(character_, kTagPath)), line);
    Select(0);
    Select(1);
    modifiers_ = c.modifiers;
    Send(w->ViewObject(), kMsgDoAlignPoints);
    modifiers_ = 0;
    EXPECT_EQ(Triple(0).on.x, U(c.ax)) << c.x1 << "," << c.y1 << " modifiers " << c.modifiers;
    EXPECT_EQ(Triple(0).on.y, U(c.ay)) << c.x1 << "," << c.y1 << " modifiers " << c.modifiers;
    EXPECT_EQ(Triple(1).on.x, U(c.bx)) << c.x1 << "," << c.y1 << " modifiers " << c.modifiers;
    EXPECT_EQ(Triple(1).on.y, U(c.by)) << c.x1 << "," << c.y1 << " modifiers " << c.modifiers;
    MListDelIndex(CompPathList(TagObject(character_, kTagPath)), 0);
  }
}

}  // namespace
