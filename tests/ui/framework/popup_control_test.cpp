// Popup controls in a real window: the entry given at creation, values set and read before and
// after the window exists, a choice made with the keyboard performing the action, the parent
// hearing every command, separators that cannot be chosen, and the painted title.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework_fakes.h"
#include "framework_test_env.h"
#include "ui/framework/framework_context.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/app/application.h"
#include "ui/framework/app/framework_object.h"
#include "ui/framework/controls/control.h"
#include "ui/framework/controls/modal_window.h"
#include "ui/framework/controls/popup_control.h"
#include "ui/framework/dialogs/combo_entries.h"
#include "ui/framework/views/view.h"
#include "ui/framework/windows/main_frame.h"
#include "ui/framework/windows/window.h"
#include "winapi/controls/combobox.h"
#include "winapi/gdi.h"
#include "winapi/headless.h"
#include "winapi/user.h"

namespace ui::framework::testing {
namespace {

namespace hl = winapi::headless;


// What the window holding the popup hears of WM_COMMAND.
std::vector<WPARAM> heard;
// SetUp fills this with the procedure the window had before Listening took its place, and
// Listening needs it to pass messages on. It must be set again for each window a test makes.
WNDPROC hostProc = nullptr;
// Only the WPARAM is kept, which carries the control's number in its low word and the notification
// code in its high word. Each message still goes on to hostProc, so the window behaves as it did
// before.
LRESULT CALLBACK Listening(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) heard.push_back(wParam);
  return CallWindowProcW(hostProc, hwnd, message, wParam, lParam);
}

// Shared by the whole file, like heard, so SetUp puts it back to zero before each test.
int actions = 0;
intptr_t CountAction(uint32_t, MessageArgs) {
  ++actions;
  return 0;
}

class Popups : public RealWindowTest {
 protected:
  void SetUp() override {
    RealWindowTest::SetUp();
    heard.clear();
    actions = 0;
    window = NewModalWindow(kClassModalWindow);
    hwnd = WindowHandleOf(window);
    hostProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, LONG_PTR(Listening)));
    ShowWindow(hwnd, SW_SHOW);
    // The method goes on the class, not on one object, so TearDown has to take it off again by
    // defining it as nullptr.
    DefineMethod(kClassMView, kTestAction, CountAction);
  }
  void TearDown() override {
    DefineMethod(kClassMView, kTestAction, nullptr);
    SendFree(window);
    RealWindowTest::TearDown();
  }
  // A popup with the given first entry, in the window's content view.
  ObjRef Make(int16_t entry) {
    const Rect frame{F(10), F(20), F(260), F(50)};
    const FixedPoint offset{F(4), 0};
    const ObjRef p = NewPopupFromRes(kClassMPopup, frame, offset, 7, entry, "Show");
    ViewAddSubview(ObjRef(Send(window, kMsgMWinGetContentView)), p);
    // The superview keeps its own count from here on, so the returned reference is a borrowed one:
    // tests must not free it, and it lasts as long as the view holds it.
    Release(p);
    Send(p, kMsgMCtrlSetAction, int32_t(kTestAction));
    // The target is the content view, which answers kTestAction through CountAction. Without a
    // target and an action number there would be nothing to count.
    Send(p, kMsgMCtrlSetTarget, ObjRef(Send(window, kMsgMWinGetContentView)));
    return p;
  }
  static std::string Chosen(HWND combo) { return ComboItemText(combo, ComboGetSelection(combo)); }

  ObjRef window = kNullObject;
  HWND hwnd = nullptr;
};

TEST_F(Popups, TheFirstEntryAndTheValueBeforeAndAfterTheWindow) {
  const ObjRef p = Make(5);
  EXPECT_EQ(ControlHandleField(p), nullptr) << "made on first need";
  EXPECT_EQ(Send(p, kMsgMCtrlGetHandle), 0) << "the handle getter makes nothing";
  // This popup is never put in a view, so nothing else holds it and the test frees it itself.
  const ObjRef loose = NewPopup(kClassMPopup, Rect{0, 0, F(100), F(20)}, FixedPoint{}, "t", 0, 0, 5);
  // The value is the entry number in the high 16 bits: entry 5 reads as 5 << 16 = 0x50000.
  EXPECT_EQ(Send(loose, kMsgMCtrlGetValue), 0x50000) << "no window: the stored entry";
  SendFree(loose);
  // Asking for the value makes the popup's window when the view sits in a real one, which is why
  // the handle, null above, is there on the next line.
  EXPECT_EQ(Send(p, kMsgMCtrlGetValue), 0x50000);
  HWND popup = ControlHandleField(p);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(GetParent(popup), hwnd);
  EXPECT_EQ(GetDlgCtrlID(popup), 7);
  HWND combo = PopupCombo(p);
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(ComboCount(combo), 15);
  EXPECT_EQ(Chosen(combo), "Decimal");
  // Values go in as plain entry numbers counted from 1 and come out shifted, so 9 reads back as
  // 0x90000. Zero is taken as the first entry and reads back as 0x10000, and 15 is the last of the
  // 15 entries.
  struct Case {
    int32_t set;
    const char* shown;
    intptr_t value;
  } cases[] = {{0, "Character", 0x10000}, {1, "Character", 0x10000}, {9, "Width", 0x90000}, {15, "Stroke weight", 0xF0000}};
  for (const Case& c : cases) {
    Send(p, kMsgMCtrlSetValue, c.set);
    EXPECT_EQ(Chosen(combo), c.shown) << c.set;
    EXPECT_EQ(Send(p, kMsgMCtrlGetValue), c.value) << c.set;
  }
  EXPECT_EQ(int16_t(LoadU16Field(p, kPopupEntryOffset)), 5) << "the stored entry stays";
  EXPECT_EQ(actions, 0) << "setting a value performs nothing";
}

TEST_F(Popups, ChoosingWithTheKeyboardPerformsTheActionAndTellsTheParent) {
  const ObjRef p = Make(3);
  // Called for its effect: it makes the window, so that PopupCombo has a list to return.
  PopupGetWindow(p);
  HWND combo = PopupCombo(p);
  ASSERT_NE(combo, nullptr);
  SetFocus(combo);
  hl::PressKey(VK_DOWN);  // from "Unicode" past the separator
  hl::RunUntilIdle();
  EXPECT_EQ(Chosen(combo), "Decimal") << "separators cannot be chosen";
  // The first key press has already changed the choice, so both records start afresh and what
  // follows counts the open list alone.
  heard.clear();
  actions = 0;
  hl::PressKey(VK_F4);
  // From Decimal, entry 5, the presses reach 6, 7, then 9 because 8 is a separator, and then one
  // choice further. The Up that follows comes back to 9, Width.
  for (int i = 0; i < 4; ++i) hl::PressKey(VK_DOWN);  // Hexadecimal, Octal, Width (separator skipped)...
  hl::PressKey(VK_UP);
  hl::PressKey(VK_RETURN);
  hl::RunUntilIdle();
  EXPECT_EQ(Chosen(combo), "Width");
  // Five arrow moves inside the open list and one Return make a single action: moving through the
  // list performs nothing until the choice is accepted.
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(Send(p, kMsgMCtrlGetValue), 9 << 16);
  bool sawOk = false;
  for (WPARAM w : heard) sawOk |= HIWORD(w) == CBN_SELENDOK;
  EXPECT_TRUE(sawOk) << "the parent hears the popup's commands";
}

TEST_F(Popups, ThePopupFollowsTheViewAndPaintsItsTitle) {
  const ObjRef p = Make(1);
  HWND popup = PopupGetWindow(p);
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(IsWindowVisible(popup));
  ViewSetVisible(p, false);
  EXPECT_FALSE(IsWindowVisible(popup));
  ViewSetVisible(p, true);
  Send(p, kMsgMCtrlSetEnabled, 0);
  EXPECT_FALSE(IsWindowEnabled(popup));
  Send(p, kMsgMCtrlSetEnabled, 1);
  ViewSizeTo(p, F(300), F(30));
  RECT r{};
  GetClientRect(popup, &r);
  EXPECT_EQ(r.right, 300);
  // Lets the pending paint run, since the pixels read below exist only once the window has drawn
  // itself.
  hl::RunUntilIdle();
  hl::SaveWindowPng(popup, "popup_control.png");  // for a look
  EXPECT_EQ(hl::PixelAt(popup, 2, 2), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(hl::PixelAt(popup, 40, r.bottom - 1), GetSysColor(COLOR_BTNSHADOW)) << "the bottom line";
  RECT list{};
  GetWindowRect(PopupCombo(p), &list);
  // A null source window means screen coordinates, and the count of 2 treats the RECT as its two
  // corner points.
  MapWindowPoints(nullptr, popup, reinterpret_cast<POINT*>(&list), 2);
  EXPECT_EQ(list.left, 4 + 70) << "right of the title, from the window's corner and the title offset";
  EXPECT_EQ(list.top, 0);
  int dark = 0;
  // Scans the title's strip, from the offset of 4 up to the list at 70. The last row is left out
  // so that the shadow line cannot count as dark text.
  for (int x = 4; x < 70; ++x)
    for (int y = 0; y < r.bottom - 1; ++y) dark += GetGValue(hl::PixelAt(popup, x, y)) < 96;
  EXPECT_GT(dark, 10) << "the title is written left of the list";
}

}  // namespace
}  // namespace ui::framework::testing
