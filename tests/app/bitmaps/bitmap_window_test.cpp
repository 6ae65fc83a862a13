// The bitmap window opened on a glyph of a 12-pixel strike made from the outlines: a
// framework window over a "BITMAPWIN" child titled after the font window, the glyph's pixels
// drawn at the magnification, the Pencil driven by mouse messages through the window layer
// with each stroke one undoable step, the lock box, the keys and the point-size steps.
#include "app/bitmaps/bitmap_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "app/bitmaps/bit_edit_drag.h"
#include "app/bitmaps/bit_edit_tools.h"
#include "app/bitmaps/bitmap_line_tool.h"
#include "app/bitmaps/bitmap_ruler.h"
#include "app/bitmaps/bitmap_view_object.h"
#include "app/bitmaps/bitmap_window_layout.h"
#include "app/documents/document_window.h"
#include "app/documents/documents.h"
#include "app/facts/app_facts.h"
#include "app/facts/fact_names.h"
#include "app/tools/tool_framework.h"
#include "glyph_command_fixture.h"
#include "model/bitmaps/bitmap_object.h"
#include "model/bitmaps/bitmap_transform.h"
#include "model/bitmaps/strike_metrics.h"
#include "model/bitmaps/strike_update.h"
#include "model/document/doc_manager.h"
#include "model/document/font_document.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/app/application.h"
#include "ui/framework/windows/window.h"
#include "winapi/controls/scrollbar.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace bitmaps {
namespace {

using app::documents::testing::GlyphCommandTest;
namespace hl = winapi::headless;

class BitmapWindowTest : public GlyphCommandTest {
 protected:
  static intptr_t Prefs(int n) { return n == kPrefUndoDepth ? 10 : app::documents::testing::GlyphCommandPrefs::Get(n); }
  void SetUp() override {
    GlyphCommandTest::SetUp();
    SetPreferenceStore({Prefs, app::documents::testing::GlyphCommandPrefs::GetPtr, []() -> int16_t { return 0; }});
    MakeFrameAndMenu();
    Send(frame, kMsgMWinOrderFront);
    RegisterBitmapClasses();
    InstallStrikeMethods();
    InstallStrikeUpdate();
    InstallToolMethods();
    InstallBitEditToolMethods();
    InstallBitmapWindowMethods();
    MakeToolInstances([](const char*) { return kNullObject; });
    font_window_ = app::documents::NewDocumentWindow(kClassFontWin, 1);
    app::documents::SetWindowTitle(font_window_, "Serif");
    document_ = Retain(static_cast<ObjRef>(SendToClass(kClassQlmDoc, kMsgNew)));
    DocSetDM(document_, manager);
    QlmDocReplaceFont(document_, glyph.font);
    app::documents::AttachDocumentToWindow(font_window_, document_);
    PutLong(glyph.character, kTagUnicode, 0, 'A');
    MakeStrikes({12, 16});
  }
  void TearDown() override {
    CloseAllBitmapWindows();
    ReleaseToolInstances();
    app::documents::ForgetWindowDocument(font_window_);
    Send(font_window_, kMsgFree);
    Release(document_);
    // The manager's fact names go with this test's names.
    ResetDocManagerState();
    GlyphCommandTest::TearDown();
  }
  void MakeStrikes(std::vector<int16_t> sizes) {
    StrikeUpdateRequest request;
    request.sizes = std::move(sizes);
    UpdateStrikesFromOutlines(glyph.font, &request);
  }
  BitmapWindow* Open(int32_t code) {
    const ObjRef window = ObjRef(SendToClass(kClassBitmapWin, kMsgNewBitmapWin, font_window_, code));
    hl::RunUntilIdle();
    return BitmapWindow::FromObject(window);
  }
  static ObjRef Bits(const BitmapWindow& w) { return TagObjectIfKnown(w.BitmapCharacter(), kTagBits); }
  static bool Inked(const BitmapWindow& w, int x, int y) {
    const ObjRef bits = Bits(w);
    return bits != kNullObject && BitmapTestPixel(bits, {x << 16, y << 16}, false, false);
  }
  // The client pixel at the centre of glyph pixel (x, y).
  static POINT Centre(const BitmapWindow& w, int x, int y) {
    const POINT corner = w.GlyphToClient(x << 16, y << 16);
    const int s = FixedRound(w.Scale());
    return {corner.x + s / 2, corner.y - s / 2 - 1};
  }
  // The first pixel of the strike's em box that the glyph leaves clear.
  static std::pair<int, int> ClearPixel(const BitmapWindow& w) {
    for (int y = 0; y < 9; ++y) {
      for (int x = 0; x < 9; ++x) {
        if (!Inked(w, x, y)) return {x, y};
      }
    }
    return {-1, -1};
  }
  ObjRef UndoCommand() { return DMCmdStkGetUndoCmd(manager); }

  // Presses the button at `from` and runs the steps while the view waits for the mouse (the
  // last step lets go); answers whether every step ran.
  static inline std::vector<std::function<void()>> script;
  static intptr_t NextStep(uint32_t, MessageArgs) {
    if (!script.empty()) {
      const auto step = script.front();
      script.erase(script.begin());
      step();
    }
    return 0;
  }
  static bool ScriptedDrag(HWND hwnd, POINT from, std::vector<std::function<void()>> steps) {
    const Method idle = LookupMethod(kClassBitmapView, kMsgMRespMouseIdle);
    DefineMethod(kClassBitmapView, kMsgMRespMouseIdle, NextStep);
    script = std::move(steps);
    hl::MoveMouse(hwnd, from.x, from.y);
    hl::RunUntilIdle();
    hl::PressButton();
    hl::RunUntilIdle();
    DefineMethod(kClassBitmapView, kMsgMRespMouseIdle, idle);
    return script.empty();
  }
  // A row inside the strike's edge limits that the glyph leaves clear, at least `length`
  // pixels from x = 0, with two more rows above it inside the limits.
  static int ClearRow(const BitmapWindow& w, int length) {
    const GlyphRect limits = StrikeEdgeLimits(w.Strike());
    for (int y = limits.bottom >> 16; y + 2 <= limits.top >> 16; ++y) {
      bool clear = true;
      for (int x = 0; x < length && clear; ++x) clear = !Inked(w, x, y);
      if (clear) return y;
    }
    return 100;
  }

  ObjRef font_window_ = kNullObject, document_ = kNullObject;
};

TEST_F(BitmapWindowTest, OpensOnTheGlyphOfTheFirstStrikeUnderTheFontWindow) {
  BitmapWindow* w = Open('A');
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(BitmapWindow::OpenCount(), 1);
  char16_t class_name[32] = {};
  GetClassNameW(w->Handle(), class_name, 32);
  EXPECT_EQ(std::u16string(class_name), u"BITMAPWIN");
  EXPECT_EQ(app::documents::WinGetParent(w->Object()), font_window_);
  EXPECT_EQ(w->PointSize(), 12);
  EXPECT_EQ(w->Title(), "Serif: 12 pt A[0041]");
  EXPECT_EQ(TagLong(w->BitmapCharacter(), kTagCharNum), 'A');
  EXPECT_EQ(Send(w->Object(), kMsgBMWinGetBMView), static_cast<intptr_t>(w->ViewObject()));
  // The pixel view is the key view the tools find, and the window's glyph the bitmap selection.
  using app::facts::Fact;
  EXPECT_EQ(app::facts::PeekAppFact(app::facts::FactName(Fact::kKeyView)), w->ViewObject());
  EXPECT_EQ(app::facts::PeekAppFact(app::facts::FactName(Fact::kBMCharSelection)), w->BitmapCharacter());
  EXPECT_EQ(app::facts::PeekAppFactInteger(app::facts::FactName(Fact::kPointSize)), 12);
  RECT client{};
  GetClientRect(w->Handle(), &client);
  EXPECT_EQ(client.right, kBitmapClientWidth);
  EXPECT_EQ(client.bottom, kBitmapClientHeight);
  // The glyph's pixels are drawn black at the magnification the fit chose, a clear pixel
  // white.
  const ObjRef bits = Bits(*w);
  ASSERT_NE(bits, kNullObject);
  const GlyphRect box = BitmapBBox(bits, false, true);
  bool found = false;
  for (int y = box.bottom >> 16; y <= box.top >> 16 && !found; ++y) {
    for (int x = box.left >> 16; x <= box.right >> 16 && !found; ++x) {
      if (!Inked(*w, x, y)) continue;
      const POINT p = Centre(*w, x, y);
      EXPECT_EQ(hl::PixelAt(w->Handle(), p.x, p.y), RGB(0, 0, 0)) << x << "," << y;
      found = true;
    }
  }
  EXPECT_TRUE(found);
  const auto [cx, cy] = ClearPixel(*w);
  ASSERT_GE(cx, 0);
  const POINT clear = Centre(*w, cx, cy);
  EXPECT_NE(hl::PixelAt(w->Handle(), clear.x, clear.y), RGB(0, 0, 0));
  EXPECT_GE(w->Scale(), 4 << 16) << "a 12-pixel glyph fills the window";
}

TEST_F(BitmapWindowTest, NoStrikeOpensNoWindow) {
  MakeStrikes({});
  const ObjRef strikes = TagObjectIfKnown(document_, kTagBitmapFonts);
  if (strikes != kNullObject) Send(strikes, kMsgMListDelAll);
  EXPECT_EQ(ObjRef(SendToClass(kClassBitmapWin, kMsgNewBitmapWin, font_window_, int32_t('A'))), kNullObject);
  EXPECT_EQ(BitmapWindow::OpenCount(), 0);
}

// A pencil click inks the pixel under the pointer and shows it; Undo takes it back; a drag
// inks the run it passes; each stroke is one undoable step.
TEST_F(BitmapWindowTest, PencilClicksThroughTheWindowAreUndoableSteps) {
  BitmapWindow* w = Open('A');
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(ClassOf(BitmapViewTool(w->ViewObject())), kClassPencilTool);
  const auto [x, y] = ClearPixel(*w);
  ASSERT_GE(x, 0);
  const POINT p = Centre(*w, x, y);
  hl::Click(w->Handle(), p.x, p.y);
  hl::RunUntilIdle();
  EXPECT_TRUE(Inked(*w, x, y));
  EXPECT_EQ(hl::PixelAt(w->Handle(), p.x, p.y), RGB(0, 0, 0));
  ASSERT_NE(UndoCommand(), kNullObject);
  EXPECT_EQ(app::undo::CmdGetNumber(UndoCommand()), kPencilCommand);

  Send(w->ViewObject(), kMsgDoUndo);
  hl::RunUntilIdle();
  EXPECT_FALSE(Inked(*w, x, y));
  EXPECT_NE(hl::PixelAt(w->Handle(), p.x, p.y), RGB(0, 0, 0));
  Send(w->ViewObject(), kMsgDoRedo);
  EXPECT_TRUE(Inked(*w, x, y));

  // A click on an inked pixel clears it.
  hl::Click(w->Handle(), p.x, p.y);
  hl::RunUntilIdle();
  EXPECT_FALSE(Inked(*w, x, y));
}

// Clicks outside the pixel area reach no tool; the lock box flips the keyboard lock.
TEST_F(BitmapWindowTest, LockBoxAndBandTakeNoPixels) {
  BitmapWindow* w = Open('A');
  ASSERT_NE(w, nullptr);
  const ObjRef before = UndoCommand();
  hl::Click(w->Handle(), 5, 5);
  hl::RunUntilIdle();
  EXPECT_EQ(UndoCommand(), before);
  EXPECT_TRUE(w->Locked());
  EXPECT_TRUE(Send(w->LockObject(), kMsgBMLockViewIsLocked));
  const RECT lock = w->LockBox();
  hl::Click(w->Handle(), (lock.left + lock.right) / 2, (lock.top + lock.bottom) / 2);
  hl::RunUntilIdle();
  EXPECT_FALSE(w->Locked());
  EXPECT_EQ(UndoCommand(), before);
}

// Keys: Return toggles the lock; while locked '3' chooses the Pencil and '4' the Eraser;
// while unlocked a typed letter switches the window to its glyph.
TEST_F(BitmapWindowTest, KeysChooseToolsWhileLockedAndGlyphsWhileUnlocked) {
  BitmapWindow* w = Open('A');
  ASSERT_NE(w, nullptr);
  const ObjRef view = w->ViewObject();
  Send(view, kMsgMRespKeyDown, int32_t('4'));
  EXPECT_EQ(ClassOf(BitmapViewTool(view)), kClassEraserTool);
  Send(view, kMsgMRespKeyDown, int32_t('3'));
  EXPECT_EQ(ClassOf(BitmapViewTool(view)), kClassPencilTool);
  Send(view, kMsgMRespKeyDown, int32_t(0x100D));
  EXPECT_FALSE(w->Locked());
  Send(view, kMsgMRespKeyDown, int32_t('B'));
  EXPECT_EQ(TagLong(w->BitmapCharacter(), kTagCharNum), 'B');
  EXPECT_EQ(TagLong(w->OutlineCharacter(), kTagCharNum), 'B');
  EXPECT_EQ(ClassOf(BitmapViewTool(view)), kClassPencilTool) << "unlocked digits and letters pick glyphs";
}

// Next and previous point size step through the strikes and stop at the ends; next and
// previous glyph wrap around the character count.
TEST_F(BitmapWindowTest, PointSizeAndGlyphSteps) {
  BitmapWindow* w = Open('A');
  ASSERT_NE(w, nullptr);
  Send(w->Object(), kMsgDoNextPointSize);
  EXPECT_EQ(w->PointSize(), 16);
  EXPECT_EQ(TagLong(w->BitmapCharacter(), kTagCharNum), 'A');
  EXPECT_EQ(w->Title(), "Serif: 16 pt A[0041]");
  Send(w->Object(), kMsgDoNextPointSize);
  EXPECT_EQ(w->PointSize(), 16) << "no strike after the last";
  Send(w->Object(), kMsgDoPrevPointSize);
  EXPECT_EQ(w->PointSize(), 12);
  Send(w->Object(), kMsgDoNextChar);
  EXPECT_EQ(TagLong(w->BitmapCharacter(), kTagCharNum), 'B');
  const int32_t count = TagLong(w->Strike(), kTagMaxChars);
  for (int32_t n = 'B'; n < count; ++n) Send(w->Object(), kMsgDoNextChar);
  EXPECT_EQ(TagLong(w->BitmapCharacter(), kTagCharNum), 0);
  Send(w->Object(), kMsgDoPrevChar);
  EXPECT_EQ(TagLong(w->BitmapCharacter(), kTagCharNum), count - 1);
}

// Ctrl with the wheel steps through the magnification levels about the pointer; the Hand's
// scroll moves the view by whole pixels; Fit in Window shows the glyph again.
TEST_F(BitmapWindowTest, WheelZoomHandScrollAndFit) {
  BitmapWindow* w = Open('A');
  ASSERT_NE(w, nullptr);
  const Fixed fitted = w->Scale();
  Send(w->ViewObject(), kMsgZeruViewZoom, 1 << 16, 4 << 16, 4 << 16);
  ASSERT_EQ(w->Scale(), 1 << 16);
  RECT client{};
  GetClientRect(w->Handle(), &client);
  POINT screen{client.right / 2, (client.bottom + kBitmapBandHeight) / 2};
  ClientToScreen(w->Handle(), &screen);
  SendMessageW(w->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 3 * 120), MAKELPARAM(screen.x, screen.y));
  EXPECT_EQ(w->Scale(), 8 << 16) << "three notches from 1x";
  Send(w->ViewObject(), kMsgZeruViewZoom, 32 << 16, 4 << 16, 4 << 16);
  for (int notch = 0; notch < 2; ++notch) {
    SendMessageW(w->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 120), MAKELPARAM(screen.x, screen.y));
    EXPECT_EQ(w->Scale(), 64 << 16) << "64x is the last level";
  }
  // The Hand dragged 3.4 pixels to the right moves the view 3 pixels.
  const FixedPoint before = w->Origin();
  Send(w->ViewObject(), kMsgZeruViewLimitingScroll, -DoubleToFixed(3.4), 0);
  EXPECT_EQ(w->Origin().x, before.x - (3 << 16));
  EXPECT_EQ(w->Origin().y, before.y);
  // The bars scroll by lines, pages and to the ends of the range; the wheel without Ctrl
  // scrolls up and down.
  Send(w->ViewObject(), kMsgZeruViewZoom, 16 << 16, 4 << 16, 4 << 16);
  const FixedPoint at16 = w->Origin();
  SendMessageW(w->Handle(), WM_HSCROLL, SB_LINERIGHT, reinterpret_cast<LPARAM>(w->HorizontalBar()));
  EXPECT_EQ(w->Origin().x, at16.x + (1 << 16));
  SendMessageW(w->Handle(), WM_VSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(w->VerticalBar()));
  EXPECT_EQ(w->Origin().y, at16.y - (1 << 16));
  SendMessageW(w->Handle(), WM_HSCROLL, SB_LEFT, reinterpret_cast<LPARAM>(w->HorizontalBar()));
  EXPECT_EQ(w->Origin().x, kBitmapViewLeft << 16);
  SendMessageW(w->Handle(), WM_VSCROLL, SB_TOP, reinterpret_cast<LPARAM>(w->VerticalBar()));
  const RECT area = w->PixelArea();
  const Fixed top = w->Origin().y + FixedDivide((area.bottom - area.top) << 16, w->Scale());
  EXPECT_GT(top, (kBitmapViewTop - 1) << 16) << "the top row of the range shows";
  EXPECT_LE(top, kBitmapViewTop << 16);
  EXPECT_EQ(w->Origin().y & 0xFFFF, 0) << "the view stays on whole pixels";
  const Fixed top_origin = w->Origin().y;
  SendMessageW(w->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, uint16_t(-120)), MAKELPARAM(screen.x, screen.y));
  EXPECT_LT(w->Origin().y, top_origin) << "the wheel scrolls down";
  Send(w->ViewObject(), kMsgDoFitInWindow);
  EXPECT_EQ(w->Scale(), fitted);
}

// A change of the glyph made elsewhere and announced on the document's blackboard shows.
TEST_F(BitmapWindowTest, ChangesAnnouncedForTheGlyphAreDrawn) {
  BitmapWindow* w = Open('A');
  ASSERT_NE(w, nullptr);
  const auto [x, y] = ClearPixel(*w);
  const POINT p = Centre(*w, x, y);
  ASSERT_NE(hl::PixelAt(w->Handle(), p.x, p.y), RGB(0, 0, 0));
  const FixedPoint pixel{x << 16, y << 16};
  Send(Bits(*w), kMsgBMPixel, &pixel, int32_t(kModeSet));
  ASSERT_TRUE(Inked(*w, x, y));
  DMPostDictChanged(manager, w->BitmapCharacter(), kNullObject);
  hl::RunUntilIdle();
  EXPECT_EQ(hl::PixelAt(w->Handle(), p.x, p.y), RGB(0, 0, 0));
}

// Recalculate from Outline puts back the rendered pixels in one step that Undo takes back.
TEST_F(BitmapWindowTest, RecalculateRestoresTheRenderedGlyph) {
  BitmapWindow* w = Open('A');
  ASSERT_NE(w, nullptr);
  const auto [x, y] = ClearPixel(*w);
  const POINT p = Centre(*w, x, y);
  hl::Click(w->Handle(), p.x, p.y);
  hl::RunUntilIdle();
  ASSERT_TRUE(Inked(*w, x, y));
  SendMessageW(w->Handle(), WM_COMMAND, MAKEWPARAM(1, 0), reinterpret_cast<LPARAM>(w->RecalcButton()));
  EXPECT_FALSE(Inked(*w, x, y));
  EXPECT_EQ(app::undo::CmdGetNumber(UndoCommand()), 1015);
  Send(w->ViewObject(), kMsgDoUndo);
  EXPECT_TRUE(Inked(*w, x, y));
}

// A Line drag shows its run while the button is held and leaves it inked in one step; the
// Marquee then lifts the run and drops it two rows higher; Undo takes each back.
TEST_F(BitmapWindowTest, LineAndMarqueeDragsThroughTheWindow) {
  BitmapWindow* w = Open('A');
  ASSERT_NE(w, nullptr);
  // At 16x the whole em box is in view.
  Send(w->ViewObject(), kMsgZeruViewZoom, 16 << 16, 4 << 16, 3 << 16);
  ASSERT_EQ(w->Scale(), 16 << 16);
  const int row = ClearRow(*w, 5);
  ASSERT_LT(row, 100);
  Send(w->ViewObject(), kMsgMRespKeyDown, int32_t('1'));
  ASSERT_EQ(ClassOf(BitmapViewTool(w->ViewObject())), kClassBMLineTool);
  const POINT from = Centre(*w, 0, row), to = Centre(*w, 4, row);
  COLORREF shown_mid_drag = RGB(255, 255, 255);
  ASSERT_TRUE(ScriptedDrag(w->Handle(), from,
                           {[&] { hl::MoveMouse(w->Handle(), to.x, to.y); }, [] { hl::RunUntilIdle(); },
                            [&] { shown_mid_drag = hl::PixelAt(w->Handle(), Centre(*w, 2, row).x, Centre(*w, 2, row).y); },
                            [] { hl::ReleaseButton(); }}));
  hl::RunUntilIdle();
  EXPECT_EQ(shown_mid_drag, RGB(0, 0, 0)) << "the stroke shows while the button is held";
  for (int x = 0; x <= 4; ++x) EXPECT_TRUE(Inked(*w, x, row)) << x;
  EXPECT_EQ(app::undo::CmdGetNumber(UndoCommand()), kLineCommand);

  // The Marquee selects the run, then drags it up by two rows.
  Send(w->ViewObject(), kMsgMRespKeyDown, int32_t('5'));
  // Corners are the points nearest the pointer: two pixels off the corner still name it.
  const POINT corner = w->GlyphToClient(0, row << 16), far = w->GlyphToClient(5 << 16, (row + 1) << 16);
  ASSERT_TRUE(ScriptedDrag(w->Handle(), {corner.x + 2, corner.y - 2},
                           {[&] { hl::MoveMouse(w->Handle(), far.x - 2, far.y + 2); }, [] { hl::RunUntilIdle(); },
                            [] { hl::ReleaseButton(); }}));
  hl::RunUntilIdle();
  const GlyphRect selected = SelectedRect(Bits(*w));
  EXPECT_EQ(selected, (GlyphRect{0, row << 16, 4 << 16, row << 16}));
  hl::MoveMouse(w->Handle(), Centre(*w, 2, row).x, Centre(*w, 2, row).y);
  hl::RunUntilIdle();
  const POINT grab = Centre(*w, 2, row), drop = Centre(*w, 2, row + 2);
  ASSERT_TRUE(ScriptedDrag(w->Handle(), grab,
                           {[&] { hl::MoveMouse(w->Handle(), drop.x, drop.y); }, [] { hl::RunUntilIdle(); },
                            [] { hl::ReleaseButton(); }}));
  hl::RunUntilIdle();
  // The lifted run floats two rows higher until it is committed.
  const ObjRef paste = TagObjectIfKnown(w->BitmapCharacter(), kTagPasteBits);
  ASSERT_NE(paste, kNullObject);
  EXPECT_EQ(BitmapBBox(paste, false, true).bottom, (row + 2) << 16);
  EXPECT_FALSE(Inked(*w, 2, row));
  Send(w->ViewObject(), kMsgMRespKeyDown, int32_t(0x1009));  // Tab commits it
  EXPECT_TRUE(Inked(*w, 2, row + 2));
  Send(w->ViewObject(), kMsgDoUndo);
  Send(w->ViewObject(), kMsgDoUndo);
  EXPECT_TRUE(Inked(*w, 2, row));
  EXPECT_FALSE(Inked(*w, 2, row + 2));
}

// The ruler measures between pixel corners: whole lengths without decimals, others with
// three; without Shift the end keeps to the eight directions, with Shift it stays free.
TEST(BitmapRuler, LabelsOfDragsBetweenCorners) {
  struct Case {
    FixedPoint pressed, pointer;
    uint32_t modifiers;
    const char* label;
  } cases[] = {
      {{0, 0}, {5 << 16, 0}, 0, "5"},
      {{0, 0}, {1 << 16, 1 << 16}, 0, "1.414"},
      {{0, 0}, {3 << 16, 4 << 16}, kToolShift, "5"},
      {{2 << 16, 2 << 16}, {2 << 16, 9 << 16}, kToolShift, "7"},
  };
  for (const Case& c : cases) {
    FixedPoint start{}, end{};
    BitmapRulerEnds(c.pressed, c.pointer, c.modifiers, start, end);
    EXPECT_EQ(BitmapRulerLabel(FixedLength(end.x - start.x, end.y - start.y)), c.label) << c.label;
  }
  // Without Shift a drag to (3, 4) ends on a diagonal or an axis through the start.
  FixedPoint start{}, end{};
  BitmapRulerEnds({0, 0}, {3 << 16, 4 << 16}, 0, start, end);
  EXPECT_TRUE(end.x == 0 || end.y == 0 || std::abs(end.x) == std::abs(end.y)) << end.x << "," << end.y;
  // Alt centres the ruler on the pressed corner.
  BitmapRulerEnds({0, 0}, {4 << 16, 0}, kToolShift | kToolAlt, start, end);
  EXPECT_EQ(start, (FixedPoint{-4 << 16, 0}));
  EXPECT_EQ(BitmapRulerLabel(FixedLength(end.x - start.x, end.y - start.y)), "8");
}

TEST(BitmapWindowLayout, TitlesAndSnappedSizes) {
  EXPECT_EQ(BitmapWindowTitle("Serif", 12, "A", 0x41), "Serif: 12 pt A[0041]");
  EXPECT_EQ(BitmapWindowTitle("Serif", 10, "glyph9", -1), "Serif: 10 pt glyph9[**]");
  // At 8x the pixel area holds whole magnified pixels: height k·8 + sv + 43, width k·8 + sh − 1.
  const FixedPoint size = SnapBitmapWindowSize({700 << 16, 450 << 16}, 8 << 16, 16, 16);
  EXPECT_EQ(((size.y >> 16) - 16 - 43) % 8, 0);
  EXPECT_EQ(((size.x >> 16) - 16 + 1) % 8, 0);
  EXPECT_NEAR(size.y >> 16, 450, 4);
}

}  // namespace
}  // namespace bitmaps
