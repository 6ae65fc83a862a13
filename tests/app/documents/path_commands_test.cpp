// The Element menu's whole-path commands as a user gives them in a document view: each glyph
// of the selection changed as its own undoable step, the Clean Up Paths, Expand Stroke and
// Change Weight dialogs driven item by item, and Decompose deciding for each glyph alone.
#include "app/documents/path_commands.h"

#include <string>
#include <vector>

#include "glyph_command_fixture.h"
#include "geometry/engine/bez_types.h"
#include "geometry/geometry_aliases.h"
#include "model/document/fonts.h"
#include "model/edit/selection_queries.h"
#include "runtime/core/alert.h"
#include "runtime/core/failure.h"
#include "ui/framework/work/progress_window.h"
#include "tests/support/modal_script.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "ui/framework/dialogs/item_kinds.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace app::documents::testing {
namespace {

namespace fw = ui::framework;

bool ItemEnabled(int16_t item) { return IsWindowEnabled(fw::DialogItemWindow(item)) != 0; }
void Type(int16_t item, const std::string& text) { fw::SetWindowTextUTF8(fw::DialogItemWindow(item), text); }
void Click(int16_t item) {
  winapi::headless::Click(fw::DialogItemWindow(item), 4, 4);
  winapi::headless::RunUntilIdle();
}

// A check box set as a click sets it.
void Toggle(int16_t item, int32_t value) {
  fw::SetDialogItemValue(item, value);
  fw::DialogItemHit(item);
}

Rect Box(ObjRef path) {
  Rect r{};
  PathGetBBox(path, r);
  return r;
}

class PathCommandTest : public GlyphCommandTest {
 protected:
  void SetUp() override {
    GlyphCommandTest::SetUp();
    SetFontUnitsScale(1000 << 16);
    SetInternalUnitsScale(1000 << 16);
  }
  void TearDown() override {
    winapi::headless::SetIdleHandler({});
    fw::ResetDialogManager();
    ResetEmUnitScales();
    GlyphCommandTest::TearDown();
  }
  // A further glyph of the font holding the paths, added to the selection.
  ObjRef AddGlyph(int code, std::initializer_list<ObjRef> paths) {
    const ObjRef c = FontGetChar(glyph.font, code, nullptr, true);
    for (ObjRef p : paths) MListInsLast(CompPathList(ef::Outline(c)), p);
    CharRunPathOpResult(c);
    MListInsLast(glyphs, c);
    return c;
  }
  void OnlySelected(ObjRef c) {
    MListDelAll(glyphs);
    MListInsLast(glyphs, c);
  }
  ObjRef At(ObjRef c, int32_t i) { return MListAt(CompPathList(ef::Outline(c)), i); }
  int32_t Count(ObjRef c) { return MListSize(CompPathList(ef::Outline(c))); }
};

// Two glyphs with overlapping squares: each comes out as one contour.
TEST_F(PathCommandTest, RemoveOverlapMergesTheContoursOfEverySelectedGlyph) {
  const ObjRef a = glyph.character;
  MListDelAll(CompPathList(ef::Outline(a)));
  MListInsLast(CompPathList(ef::Outline(a)), ef::Square(0, 0, 200, 200));
  MListInsLast(CompPathList(ef::Outline(a)), ef::Square(100, 100, 300, 300));
  const ObjRef b = AddGlyph('C', {ef::Square(0, 0, 100, 100), ef::Square(50, 0, 150, 100)});
  Send(view, kMsgDoRemoveOverlap);
  ASSERT_EQ(Count(a), 1);
  ASSERT_EQ(Count(b), 1);
  EXPECT_EQ(Box(At(b, 0)), (Rect{0, 0, ef::U(150), ef::U(100)}));
}

// The engine's interruption check while Remove Overlap runs over three glyphs, each two
// overlapping squares; `on_second` runs once, while the second glyph is worked on (the first
// is already changed by then).
struct SecondGlyphHook {
  static inline ObjRef first = kNullObject;
  static inline bool (*on_second)() = nullptr;
  static bool Check() {
    if (on_second == nullptr || MListSize(CompPathList(ef::Outline(first))) != 1) return false;
    bool (*act)() = on_second;
    on_second = nullptr;
    return act();
  }
};

class RemoveOverlapLoopTest : public PathCommandTest {
 protected:
  void SetUp() override {
    PathCommandTest::SetUp();
    GlyphCommandPrefs::undo_depth = 10;
    MListDelAll(CompPathList(ef::Outline(glyph.character)));
    MListInsLast(CompPathList(ef::Outline(glyph.character)), ef::Square(0, 0, 200, 200));
    MListInsLast(CompPathList(ef::Outline(glyph.character)), ef::Square(100, 100, 300, 300));
    CharRunPathOpResult(glyph.character);
    second = AddGlyph('C', {ef::Square(0, 0, 100, 100), ef::Square(50, 0, 150, 100)});
    third = AddGlyph('D', {ef::Square(0, 0, 100, 100), ef::Square(0, 50, 100, 150)});
    SecondGlyphHook::first = glyph.character;
    SetPathEngineInterruptCheck(&SecondGlyphHook::Check);
    SetAlertPresenter([this](const AlertRequest& r) {
      alerts.push_back(r.explanation);
      return 1;
    });
  }
  void TearDown() override {
    SetPathEngineInterruptCheck(nullptr);
    SecondGlyphHook::on_second = nullptr;
    SetAlertPresenter({});
    GlyphCommandPrefs::undo_depth = 0;
    PathCommandTest::TearDown();
  }
  // Runs the command as the menu does: a failure that leaves it is reported.
  int16_t RemoveOverlap() {
    int16_t code = 1;
    TryWithFrame([&] { Send(view, kMsgDoRemoveOverlap); },
                 [&](int16_t c, int32_t extra) {
                   code = c;
                   if (IsReportableFailure(c)) ReportFailure(c, extra);
                 });
    return code;
  }
  std::vector<int32_t> Contours() { return {Count(glyph.character), Count(second), Count(third)}; }
  ObjRef second = kNullObject, third = kNullObject;
  std::vector<std::string> alerts;
};

// Stop pressed in the progress window while the second glyph is worked on (the check then
// answers that the user cancelled): the loop ends there with nothing reported; the first glyph
// keeps its change, and Undo takes it back.
TEST_F(RemoveOverlapLoopTest, StopEndsTheLoopAndTheGlyphsDoneStayDoneAndUndoable) {
  SecondGlyphHook::on_second = [] { return true; };
  const int16_t code = RemoveOverlap();
  EXPECT_FALSE(IsReportableFailure(code)) << code;
  EXPECT_EQ(SecondGlyphHook::on_second, nullptr) << "the loop never reached the second glyph";
  EXPECT_EQ(Contours(), (std::vector<int32_t>{1, 2, 2})) << "the loop went on after Stop";
  EXPECT_TRUE(alerts.empty());
  EXPECT_FALSE(fw::ProgressIsOpen());
  // Undo from the glyph's own stack, as its window gives it.
  const int32_t key = TagLong(glyph.character, kTagCharNum);
  DMAttachCharBB(manager, key);
  DMCharBBsPush(manager, key);
  Send(view, kMsgDoUndo);
  DMCharBBsPop(manager);
  DMDetachCharBB(manager, key);
  EXPECT_EQ(Contours(), (std::vector<int32_t>{2, 2, 2}));
}

// A glyph the engine refuses keeps its outline; the others are changed, and when the loop
// ends one alert names the glyph left as it was.
TEST_F(RemoveOverlapLoopTest, ARefusedGlyphKeepsItsOutlineAndIsNamedOnceAtTheEnd) {
  SecondGlyphHook::on_second = [] {
    FailOSError(kBezErrTooComplex);
    return false;
  };
  EXPECT_EQ(RemoveOverlap(), kBezErrTooComplex);
  EXPECT_EQ(Contours(), (std::vector<int32_t>{1, 2, 1}));
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0], "These glyphs were left as they were: " + CharNameOrCode(glyph.font, 'C', true) + ".");
}

// Both boxes off: OK is disabled; Simplify off: the rigor items are disabled; typing a rigor
// moves the slider. OK with extrema alone inserts points at the curve's extremes and the
// answers are kept in the preferences.
TEST_F(PathCommandTest, CleanUpDialogEnablesItsItemsAndRunsWithExtremaAlone) {
  WriteCleanUpPreference({true, true, 2});
  const int32_t before = PathCountTriples(ef::Outline(glyph.character));
  quill_test::ModalScript script({[] {
                                    EXPECT_TRUE(ItemEnabled(1));
                                    EXPECT_EQ(fw::GetDialogItemValue(7), 2);
                                    Toggle(4, 0);
                                    Toggle(5, 0);
                                    EXPECT_FALSE(ItemEnabled(1));
                                    for (int16_t i = 6; i <= 9; ++i) EXPECT_FALSE(ItemEnabled(i)) << i;
                                    Toggle(5, 1);
                                    EXPECT_TRUE(ItemEnabled(6));
                                    fw::SetDialogItemValue(6, 5);
                                    fw::DialogItemHit(6);
                                    EXPECT_EQ(fw::GetDialogItemValue(7), 5);
                                    Toggle(5, 0);
                                    Toggle(4, 1);
                                    EXPECT_TRUE(ItemEnabled(1));
                                  },
                                  [] { Click(1); }});
  Send(view, kMsgDoSimplifyPaths);
  const CleanUpOptions kept = ReadCleanUpPreference();
  EXPECT_TRUE(kept.extrema);
  EXPECT_FALSE(kept.simplify);
  EXPECT_EQ(kept.rigor, 5);
  // The contours come back after the component, the curved one with a point at its bulge.
  ASSERT_EQ(Count(glyph.character), 3);
  EXPECT_TRUE(IsKindOf(At(glyph.character, 0), kClassCharCompPath));
  EXPECT_EQ(PathCountTriples(ef::Outline(glyph.character)), before + 1);
}

// The calligraphic pen's fields are off while the normal pen is chosen and on after choosing
// it; Expand with the normal pen of 20 turns the open stroke into its outline.
TEST_F(PathCommandTest, ExpandStrokeDialogSwitchesPensAndStrokesTheGlyph) {
  const ObjRef s = AddGlyph('S', {ef::OpenLine(100, 100, 300, 100)});
  OnlySelected(s);
  GlyphCommandPrefs::remember = 0;
  quill_test::ModalScript script({[] {
                                    EXPECT_EQ(fw::GetDialogItemValue(4), 4);
                                    EXPECT_FALSE(ItemEnabled(9));
                                    EXPECT_TRUE(ItemEnabled(7));
                                    Click(5);
                                    EXPECT_TRUE(ItemEnabled(9));
                                    EXPECT_FALSE(ItemEnabled(7));
                                    EXPECT_FALSE(ItemEnabled(15));
                                    Click(4);
                                  },
                                  [] { Click(1); }});
  Send(view, kMsgDoExpandStroke);
  ASSERT_EQ(Count(s), 1);
  EXPECT_TRUE(PathIsClosed(At(s, 0)));
  const Rect box = Box(At(s, 0));
  EXPECT_NEAR(FixedToDouble(box.left), 90, 0.05);
  EXPECT_NEAR(FixedToDouble(box.right), 310, 0.05);
}

// Several glyphs in a view of selections: a glyph with nothing selected in it is stroked whole,
// one with a selected point only in the paths holding it.
TEST_F(PathCommandTest, ExpandStrokeTakesAGlyphWithNothingSelectedWhole) {
  const ObjRef s = AddGlyph('S', {ef::OpenLine(100, 100, 300, 100)});
  const ObjRef t = AddGlyph('T', {ef::OpenLine(0, 0, 100, 0), ef::OpenLine(0, 200, 100, 200)});
  PathTriple first{};
  PathGetTriple(At(t, 1), 0, first);
  first.on.flags |= kPointSelected;
  PathSetTriple(At(t, 1), 0, first);
  MListDelAll(glyphs);
  MListInsLast(glyphs, s);
  MListInsLast(glyphs, t);
  GlyphCommandPrefs::remember = 0;  // the dialog's defaults: a pen 20 wide
  quill_test::ModalScript script({[] { Click(1); }});
  Send(view, kMsgDoExpandStroke);
  EXPECT_TRUE(PathIsClosed(At(s, 0)));
  EXPECT_FALSE(PathIsClosed(At(t, 0)));
  EXPECT_TRUE(PathIsClosed(At(t, 1)));
}

// Change Weight 20 on a 200-wide stem: 10 more on each side, one step; Cancel changes nothing.
TEST_F(PathCommandTest, ChangeWeightDialogMakesTheGlyphBolder) {
  const ObjRef stem = AddGlyph('I', {ef::Square(100, 0, 300, 700)});
  OnlySelected(stem);
  SetViewUserFlags(view, kViewWholeGlyphs);
  {
    quill_test::ModalScript cancel({[] { Click(2); }});
    Send(view, kMsgDoChangeWeight);
  }
  EXPECT_EQ(Box(At(stem, 0)), (Rect{ef::U(100), 0, ef::U(300), ef::U(700)}));
  quill_test::ModalScript script({[] {
                                    Type(5, "20");
                                    Toggle(8, 1);
                                  },
                                  [] { Click(1); }});
  Send(view, kMsgDoChangeWeight);
  const Rect box = Box(At(stem, 0));
  EXPECT_NEAR(FixedToDouble(box.left), 90, 0.05);
  EXPECT_NEAR(FixedToDouble(box.right), 310, 0.05);
  EXPECT_NEAR(FixedToDouble(box.top), 0, 0.05);
  EXPECT_NEAR(FixedToDouble(box.bottom), 700, 0.05);
}

// The first glyph has no selected component, so all of its components go; the second has one
// of its two selected, and only that one goes.
TEST_F(PathCommandTest, DecomposeDecidesForEachGlyphWhetherAllComponentsGo) {
  XformRecord none = IdentityXform;
  const ObjRef second = AddGlyph('E', {NewCharComp(glyph.font, none, 'B'), NewCharComp(glyph.font, none, 'B')});
  Send(At(second, 1), kMsgSetUserPathFlags, int32_t(kUserPathSelected));
  Send(view, kMsgDoDecompose);
  EXPECT_EQ(CountPathKinds(ef::Outline(glyph.character)).components, 0);
  EXPECT_EQ(CountPathKinds(ef::Outline(second)).components, 1);
  EXPECT_EQ(CountPathKinds(ef::Outline(second)).closed_paths, 1);
}

}  // namespace
}  // namespace app::documents::testing
