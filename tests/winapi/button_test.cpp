// The BUTTON class: clicks and keys and the notifications they give, check states of the
// automatic kinds, radio groups, the default frame, owner drawing and what the button paints.
#include "control_test_support.h"

namespace winapi_test {
namespace {

namespace hl = winapi::headless;
using Codes = std::vector<int>;

// Gives each test a visible parent whose messages are recorded under the name "parent".
// CommandCodes then lists, in order, the notifications that arrived there from one control
// identifier, so buttons in one test need different identifiers.
class Button : public WinapiTest {
 protected:
  void SetUp() override {
    WinapiTest::SetUp();
    parent_ = Make("parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200);
  }
  // Runs pending messages before clearing the recorder, so that creation and first painting do not
  // show up in what a test counts.
  HWND MakeButton(const char16_t* text, DWORD style, int id, int x = 10, int y = 10, int w = 80, int h = 24) {
    HWND b = MakeControl(u"BUTTON", text, style, x, y, w, h, parent_, id);
    hl::RunUntilIdle();
    rec().Clear();
    return b;
  }
  void TearDown() override {
    DestroyWindow(parent_);  // the controls free their state on WM_NCDESTROY
    WinapiTest::TearDown();
  }
  static LRESULT Check(HWND b) { return SendMessageW(b, BM_GETCHECK, 0, 0); }
  HWND parent_ = nullptr;
};

TEST_F(Button, ClickReleasedInsideNotifiesOnceAndReleasedOutsideNot) {
  HWND b = MakeButton(u"OK", BS_PUSHBUTTON, 1);
  hl::Click(b, 5, 5);
  hl::RunUntilIdle();
  EXPECT_EQ(CommandCodes("parent", 1), (Codes{BN_CLICKED}));
  EXPECT_EQ(GetFocus(), b);

  rec().Clear();
  // Press and release are sent apart so that the pointer can leave the 80 by 24 button in between;
  // (200, 100) lies well outside it.
  hl::MoveMouse(b, 5, 5);
  hl::PressButton();
  hl::RunUntilIdle();
  EXPECT_TRUE(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  hl::MoveMouse(b, 200, 100);  // dragged off: the button pops up
  hl::RunUntilIdle();
  EXPECT_FALSE(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  hl::ReleaseButton();
  hl::RunUntilIdle();
  EXPECT_EQ(CommandCodes("parent", 1), Codes{});
  // The mouse capture has to be given up even when the release gives no click, or later mouse
  // input would keep going to this button.
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Button, DisabledButtonIsSilent) {
  HWND b = MakeButton(u"OK", BS_PUSHBUTTON | WS_DISABLED, 1);
  hl::Click(b, 5, 5);
  // SendMessageW reaches a disabled window, unlike mouse input, so here the button itself must
  // decline the click.
  SendMessageW(b, BM_CLICK, 0, 0);
  hl::RunUntilIdle();
  EXPECT_EQ(CommandCodes("parent", 1), Codes{});
}

TEST_F(Button, SpaceKeyPressesAndReleasesTheFocusedButton) {
  HWND b = MakeButton(u"OK", BS_PUSHBUTTON, 3);
  SetFocus(b);
  hl::KeyDown(VK_SPACE);
  hl::RunUntilIdle();
  // Compared exactly: pressing the key sets the pushed bit beside the focus bit, and the
  // notification waits until the key comes up.
  EXPECT_EQ(SendMessageW(b, BM_GETSTATE, 0, 0), static_cast<LRESULT>(BST_PUSHED | BST_FOCUS));
  EXPECT_EQ(CommandCodes("parent", 3), Codes{});
  hl::KeyUp(VK_SPACE);
  hl::RunUntilIdle();
  EXPECT_EQ(SendMessageW(b, BM_GETSTATE, 0, 0), static_cast<LRESULT>(BST_FOCUS));
  EXPECT_EQ(CommandCodes("parent", 3), (Codes{BN_CLICKED}));
}

TEST_F(Button, AutomaticKindsStepTheirCheckStateOnEachClick) {
  struct Case {
    DWORD style;
    std::vector<LRESULT> after;  // check state after each of three clicks
  };
  // The three-state kind steps from unchecked to checked to indeterminate and back. The kinds
  // without AUTO stay unchecked but still notify, leaving the change to the parent. An automatic
  // radio button stays checked when clicked again.
  const Case cases[] = {
      {BS_AUTOCHECKBOX, {BST_CHECKED, BST_UNCHECKED, BST_CHECKED}},
      {BS_AUTO3STATE, {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}},
      {BS_CHECKBOX, {BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED}},
      {BS_3STATE, {BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED}},
      {BS_RADIOBUTTON, {BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED}},
      {BS_AUTORADIOBUTTON | WS_GROUP, {BST_CHECKED, BST_CHECKED, BST_CHECKED}},
      {BS_AUTOCHECKBOX | BS_PUSHLIKE, {BST_CHECKED, BST_UNCHECKED, BST_CHECKED}},
  };
  int id = 10;
  for (const Case& c : cases) {
    HWND b = MakeButton(u"Option", c.style, ++id);
    std::vector<LRESULT> seen;
    for (int i = 0; i < 3; ++i) {
      // The clock stands still unless moved, so without this step the clicks could pair up as
      // double clicks.
      hl::AdvanceClock(600);  // apart: not a double click
      hl::Click(b, 3, 3);
      hl::RunUntilIdle();
      seen.push_back(Check(b));
    }
    EXPECT_EQ(seen, c.after) << "style " << c.style;
    EXPECT_EQ(CommandCodes("parent", id), (Codes{BN_CLICKED, BN_CLICKED, BN_CLICKED})) << "style " << c.style;
    DestroyWindow(b);
  }
}

// A two-state box turns the indeterminate value into checked, a three-state box stores it, and a
// push button ignores the message.
TEST_F(Button, SetCheckIsLimitedToWhatTheKindCanShow) {
  HWND two = MakeButton(u"Two", BS_CHECKBOX, 1);
  HWND three = MakeButton(u"Three", BS_3STATE, 2);
  HWND push = MakeButton(u"Push", BS_PUSHBUTTON, 3);
  SendMessageW(two, BM_SETCHECK, BST_INDETERMINATE, 0);
  SendMessageW(three, BM_SETCHECK, BST_INDETERMINATE, 0);
  SendMessageW(push, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(Check(two), static_cast<LRESULT>(BST_CHECKED));
  EXPECT_EQ(Check(three), static_cast<LRESULT>(BST_INDETERMINATE));
  EXPECT_EQ(Check(push), static_cast<LRESULT>(BST_UNCHECKED));
}

// A group runs from a button with WS_GROUP up to the next one that has it, in creation order. Here
// A, B and C form one group and D starts another, so D keeps its check while C takes over from A.
TEST_F(Button, AutoRadioButtonUnchecksTheOthersOfItsGroupOnly) {
  HWND a = MakeButton(u"A", BS_AUTORADIOBUTTON | WS_GROUP, 1, 10, 10, 80, 20);
  HWND b = MakeButton(u"B", BS_AUTORADIOBUTTON, 2, 10, 35, 80, 20);
  HWND c = MakeButton(u"C", BS_AUTORADIOBUTTON, 3, 10, 60, 80, 20);
  HWND other = MakeButton(u"D", BS_AUTORADIOBUTTON | WS_GROUP, 4, 10, 85, 80, 20);
  SendMessageW(a, BM_SETCHECK, BST_CHECKED, 0);
  SendMessageW(other, BM_SETCHECK, BST_CHECKED, 0);
  hl::Click(c, 3, 3);
  hl::RunUntilIdle();
  EXPECT_EQ(Check(a), static_cast<LRESULT>(BST_UNCHECKED));
  EXPECT_EQ(Check(b), static_cast<LRESULT>(BST_UNCHECKED));
  EXPECT_EQ(Check(c), static_cast<LRESULT>(BST_CHECKED));
  EXPECT_EQ(Check(other), static_cast<LRESULT>(BST_CHECKED));
  EXPECT_EQ(CommandCodes("parent", 3), (Codes{BN_CLICKED}));
  // The checked radio button of a group is the one Tab reaches.
  EXPECT_TRUE(GetWindowLongW(c, GWL_STYLE) & WS_TABSTOP);
  EXPECT_FALSE(GetWindowLongW(a, GWL_STYLE) & WS_TABSTOP);
  // Clicking from the middle of the group reaches back to its first button.
  hl::Click(b, 3, 3);
  hl::RunUntilIdle();
  EXPECT_EQ(Check(c), static_cast<LRESULT>(BST_UNCHECKED));
  EXPECT_EQ(Check(b), static_cast<LRESULT>(BST_CHECKED));
}

// Focus and double-click notifications need BS_NOTIFY. Without it the second of two quick clicks
// is reported as another plain click, so fast clicking loses nothing.
TEST_F(Button, NotifyStyleReportsFocusAndDoubleClicks) {
  HWND plain = MakeButton(u"Plain", BS_PUSHBUTTON, 1, 10, 10);
  HWND notify = MakeButton(u"Notify", BS_PUSHBUTTON | BS_NOTIFY, 2, 100, 10);
  SetFocus(notify);
  SetFocus(plain);
  hl::RunUntilIdle();
  EXPECT_EQ(CommandCodes("parent", 2), (Codes{BN_SETFOCUS, BN_KILLFOCUS}));
  EXPECT_EQ(CommandCodes("parent", 1), Codes{});
  rec().Clear();
  hl::Click(notify, 5, 5);
  hl::Click(notify, 5, 5);
  hl::Click(plain, 5, 5);
  hl::Click(plain, 5, 5);
  hl::RunUntilIdle();
  // Focus was on the plain button when the recorder was cleared. The first click on the other
  // therefore brings focus and then a click, the second a double click, and the click on the plain
  // button takes the focus away again.
  EXPECT_EQ(CommandCodes("parent", 2), (Codes{BN_SETFOCUS, BN_CLICKED, BN_DOUBLECLICKED, BN_KILLFOCUS}));
  EXPECT_EQ(CommandCodes("parent", 1), (Codes{BN_CLICKED, BN_CLICKED}));
}

// A dialog uses these codes to find its default button and to move within radio groups. A group
// box answers as a static control, since it takes no input.
TEST_F(Button, DialogCodesFollowTheKind) {
  const std::pair<DWORD, LRESULT> cases[] = {
      {BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
      {BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
      {BS_AUTOCHECKBOX, DLGC_BUTTON},
      {BS_AUTORADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
      {BS_RADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
      {BS_GROUPBOX, DLGC_STATIC},
      {BS_OWNERDRAW, DLGC_BUTTON},
  };
  for (const auto& [style, code] : cases) {
    HWND b = MakeButton(u"X", style, 1);
    EXPECT_EQ(SendMessageW(b, WM_GETDLGCODE, 0, 0), code) << "style " << style;
    DestroyWindow(b);
  }
}

TEST_F(Button, SetStyleMovesTheDefaultFrame) {
  HWND b = MakeButton(u"OK", BS_PUSHBUTTON | BS_MULTILINE, 1);
  hl::RunUntilIdle();
  const COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
  // The pixel lies on the left edge at half height, where the default frame would be drawn; x = 79
  // further down is the right edge of the 80-pixel button.
  EXPECT_NE(hl::PixelAt(b, 0, 12), frame);
  // The new style is passed without BS_MULTILINE, yet the check below finds that bit still set:
  // the message replaces the kind of button and not its other style bits.
  SendMessageW(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  hl::RunUntilIdle();
  EXPECT_EQ(SendMessageW(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(b, GWL_STYLE)) & BS_MULTILINE, BS_MULTILINE);
  EXPECT_EQ(hl::PixelAt(b, 0, 12), frame);
  EXPECT_EQ(hl::PixelAt(b, 79, 12), frame);
  SendMessageW(b, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  hl::RunUntilIdle();
  EXPECT_NE(hl::PixelAt(b, 0, 12), frame);
}

TEST_F(Button, CheckedBoxDrawsItsMark) {
  HWND b = MakeButton(u"", BS_AUTOCHECKBOX, 1, 10, 10, 60, 13);
  hl::RunUntilIdle();
  // Counts text-coloured pixels in the 9 by 9 area from 2 to 10, which leaves out the border of
  // the 13-pixel box. The mark must cover at least 15 of these 81 pixels, so its exact shape is
  // free to change.
  auto darkInBox = [&] {
    int dark = 0;
    for (int y = 2; y < 11; ++y) {
      for (int x = 2; x < 11; ++x) dark += hl::PixelAt(b, x, y) == GetSysColor(COLOR_WINDOWTEXT);
    }
    return dark;
  };
  EXPECT_EQ(darkInBox(), 0);
  EXPECT_EQ(hl::PixelAt(b, 6, 6), GetSysColor(COLOR_WINDOW));
  hl::Click(b, 5, 5);
  hl::RunUntilIdle();
  EXPECT_GE(darkInBox(), 15);
}

TEST_F(Button, OwnerDrawnButtonGetsDrawItemWithItsStates) {
  std::vector<DRAWITEMSTRUCT> drawn;
  // Set before the button exists, so that its very first drawing is caught. The structure is
  // copied because the pointer belongs to the sender and need not outlive the message.
  rec().anyWindow[WM_DRAWITEM] = [&](HWND, UINT, WPARAM, LPARAM lParam) -> LRESULT {
    drawn.push_back(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    return TRUE;
  };
  HWND b = MakeControl(u"BUTTON", u"Own", BS_OWNERDRAW, 10, 10, 50, 20, parent_, 7);
  hl::RunUntilIdle();
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.back().CtlType, ODT_BUTTON);
  EXPECT_EQ(drawn.back().CtlID, 7u);
  EXPECT_EQ(drawn.back().hwndItem, b);
  EXPECT_EQ(drawn.back().itemAction, ODA_DRAWENTIRE);
  EXPECT_EQ(drawn.back().rcItem.right, 50);
  EXPECT_EQ(drawn.back().itemState, 0u);

  drawn.clear();
  hl::MoveMouse(b, 5, 5);
  hl::PressButton();
  hl::RunUntilIdle();
  ASSERT_FALSE(drawn.empty());
  // A press both moves the focus and pushes the button, so several requests may arrive; the last
  // one has to be the selection change with both states set.
  EXPECT_EQ(drawn.back().itemAction, ODA_SELECT);
  EXPECT_EQ(drawn.back().itemState, ODS_SELECTED | ODS_FOCUS);
  hl::ReleaseButton();
  hl::RunUntilIdle();
  EXPECT_EQ(drawn.back().itemState, ODS_FOCUS);

  drawn.clear();
  EnableWindow(b, FALSE);
  hl::RunUntilIdle();
  ASSERT_FALSE(drawn.empty());
  EXPECT_TRUE(drawn.back().itemState & ODS_DISABLED);
}

TEST_F(Button, PicturesShowAloneOrBeforeTheText) {
  HWND b = MakeButton(u"", BS_PUSHBUTTON | BS_BITMAP, 1, 10, 10, 40, 40);
  HBITMAP first = CreateBitmap(8, 8, 1, 32, nullptr);
  HBITMAP second = CreateBitmap(8, 8, 1, 32, nullptr);
  // Setting a picture returns the one it replaces, which is none at first. The button does not
  // take over either bitmap: the test deletes both at the end, after the windows that used them
  // are gone.
  EXPECT_EQ(SendMessageW(b, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(first)), 0);
  EXPECT_EQ(SendMessageW(b, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(second)),
            reinterpret_cast<LRESULT>(first));
  EXPECT_EQ(SendMessageW(b, BM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(second));
  EXPECT_EQ(SendMessageW(b, BM_GETIMAGE, IMAGE_ICON, 0), 0);
  // The picture (black) is drawn in the middle of the face.
  hl::RunUntilIdle();
  // An 8-pixel picture centred in a 40-pixel face covers 16 to 23, so 20 falls inside it and 6 on
  // bare face.
  EXPECT_EQ(hl::PixelAt(b, 20, 20), RGB(0, 0, 0));
  EXPECT_EQ(hl::PixelAt(b, 6, 20), GetSysColor(COLOR_BTNFACE));
  // Without BS_BITMAP the picture goes before the text.
  HWND both = MakeButton(u"Go", BS_PUSHBUTTON, 2, 100, 10, 80, 24);
  SendMessageW(both, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(second));
  hl::RunUntilIdle();
  // Scans one row through the middle for its longest run of black. The picture shows as a run of
  // exactly 8, its width, which tells it apart from shorter strokes of the letters.
  int run = 0, longest = 0, firstBlack = -1;
  for (int x = 0; x < 80; ++x) {
    const bool black = hl::PixelAt(both, x, 12) == RGB(0, 0, 0);
    if (black && firstBlack < 0) firstBlack = x;
    run = black ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  EXPECT_EQ(longest, 8);
  EXPECT_GT(firstBlack, 10);  // the picture and text are centred together
  // Picture and text share the centre, so the picture has to begin in the left half of the
  // 80-pixel button.
  EXPECT_LT(firstBlack, 40);
  DestroyWindow(b);
  DestroyWindow(both);
  DeleteObject(first);
  DeleteObject(second);
}

TEST_F(Button, GroupBoxLetsClicksThroughToItsParent) {
  HWND g = MakeButton(u"Group", BS_GROUPBOX, 5, 10, 10, 150, 100);
  hl::Click(g, 50, 50);
  hl::RunUntilIdle();
  // The press arrives at the parent as an ordinary mouse message, and no command comes from the
  // box.
  EXPECT_EQ(rec().Count("parent", WM_LBUTTONDOWN), 1);
  EXPECT_EQ(CommandCodes("parent", 5), Codes{});
}

// A group box made before the buttons it frames lies over them, yet their clicks reach them:
// the box is transparent to the mouse, and the point passes to the window beneath it.
TEST_F(Button, AGroupBoxOverItsButtonsLetsTheirClicksThrough) {
  // The box spans 10 to 160 by 10 to 110 in the parent, and the button made after it lies wholly
  // inside. The click at (5, 5) in the button is (25, 35) in the parent, a point that both windows
  // cover.
  HWND g = MakeButton(u"Group", BS_GROUPBOX, 5, 10, 10, 150, 100);
  HWND r = MakeButton(u"One", BS_AUTORADIOBUTTON, 6, 20, 30, 80, 20);
  hl::Click(r, 5, 5);
  hl::RunUntilIdle();
  EXPECT_EQ(Check(r), BST_CHECKED);
  EXPECT_EQ(CommandCodes("parent", 6), Codes{BN_CLICKED});
  EXPECT_EQ(CommandCodes("parent", 5), Codes{});
  (void)g;
}

}  // namespace
}  // namespace winapi_test
