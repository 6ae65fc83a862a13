// Mouse, wheel and keyboard input: targets, activation by click, capture, double clicks,
// key state, and leave and hover tracking.
#include "winapi/backend/input_router.h"
#include "winapi_test_support.h"

namespace winapi_test {
namespace {

using Strings = std::vector<std::string>;
namespace hl = winapi::headless;

class Input : public WinapiTest {};

TEST_F(Input, ClickActivatesAndReachesTheChildUnderTheMouse) {
  HWND back = Make("back", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
  HWND child = Make("child", WS_CHILD | WS_VISIBLE, 20, 30, 50, 50, back);
  HWND front = Make("front", WS_POPUP | WS_VISIBLE, 300, 0, 100, 100);
  EXPECT_EQ(GetActiveWindow(), front);
  hl::RunUntilIdle();
  rec().Clear();
  hl::Click(child, 5, 6);
  hl::RunUntilIdle();
  EXPECT_EQ(GetActiveWindow(), back);
  EXPECT_EQ(rec().Sequence({WM_MOUSEACTIVATE, WM_LBUTTONDOWN, WM_LBUTTONUP}),
            (Strings{"child:WM_MOUSEACTIVATE", "back:WM_MOUSEACTIVATE", "child:WM_LBUTTONDOWN", "child:WM_LBUTTONUP"}));
  for (const auto& s : rec().All()) {
    if (s.message == WM_LBUTTONDOWN) {
      EXPECT_EQ(GET_X_LPARAM(s.lParam), 5);
      EXPECT_EQ(GET_Y_LPARAM(s.lParam), 6);
      EXPECT_EQ(s.wParam & MK_LBUTTON, MK_LBUTTON);
    }
    if (s.message == WM_ACTIVATE && s.window == "back") {
      EXPECT_EQ(LOWORD(s.wParam), WA_CLICKACTIVE);
    }
  }
}

TEST_F(Input, DisabledWindowsGetNoMouseInputButTheirParentsDo) {
  HWND owner = Make("owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND button = Make("button", WS_CHILD | WS_VISIBLE | WS_DISABLED, 10, 10, 30, 30, owner);
  hl::RunUntilIdle();
  rec().Clear();
  hl::Click(button, 5, 5);  // lands on the parent, at the parent's coordinates
  hl::RunUntilIdle();
  EXPECT_EQ(rec().Sequence({WM_LBUTTONDOWN}), (Strings{"owner:WM_LBUTTONDOWN"}));
  for (const auto& m : rec().All()) {
    if (m.message == WM_LBUTTONDOWN) {
      EXPECT_EQ(GET_X_LPARAM(m.lParam), 15);
    }
  }
  rec().Clear();
  EnableWindow(owner, FALSE);
  hl::Click(owner, 50, 50);
  hl::RunUntilIdle();
  EXPECT_EQ(rec().Count("owner", WM_LBUTTONDOWN), 0);
  EXPECT_EQ(rec().Count("owner", WM_MOUSEMOVE), 0);
}

TEST_F(Input, DoubleClicksOnlyForClassesThatAskAndWithinTime) {
  HWND dbl = Make("dbl", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND plain = Make("plain", WS_POPUP | WS_VISIBLE, 200, 0, 100, 100, nullptr, 0, 0, u"RecPlain");
  hl::RunUntilIdle();
  rec().Clear();
  hl::Click(dbl, 10, 10);
  hl::Click(dbl, 11, 10);
  hl::Click(plain, 10, 10);
  hl::Click(plain, 10, 10);
  hl::Click(dbl, 10, 10);
  hl::AdvanceClock(600);
  hl::Click(dbl, 10, 10);
  hl::RunUntilIdle();
  EXPECT_EQ(rec().Sequence({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
            (Strings{"dbl:WM_LBUTTONDOWN", "dbl:WM_LBUTTONDBLCLK", "plain:WM_LBUTTONDOWN", "plain:WM_LBUTTONDOWN",
                     "dbl:WM_LBUTTONDOWN", "dbl:WM_LBUTTONDOWN"}));
}

TEST_F(Input, CaptureTakesTheMouseOutsideTheWindow) {
  HWND a = Make("a", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND b = Make("b", WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
  hl::RunUntilIdle();
  SetCapture(a);
  rec().Clear();
  hl::MoveMouse(b, 10, 10);
  hl::RunUntilIdle();
  EXPECT_EQ(rec().Count("b", WM_MOUSEMOVE), 0);
  ASSERT_EQ(rec().Count("a", WM_MOUSEMOVE), 1);
  EXPECT_EQ(GET_X_LPARAM(rec().All().back().lParam), 210);
  ReleaseCapture();
  hl::MoveMouse(b, 12, 10);
  hl::RunUntilIdle();
  EXPECT_EQ(rec().Count("b", WM_MOUSEMOVE), 1);
}

TEST_F(Input, MovesCoalesceAndNonClientAreaGetsItsOwnMessages) {
  HWND w = Make("w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 200);
  hl::RunUntilIdle();
  rec().Clear();
  hl::MoveMouse(w, 1, 1);
  hl::MoveMouse(w, 2, 2);
  hl::MoveMouse(w, 3, 3);
  hl::RunUntilIdle();
  EXPECT_EQ(rec().Count("w", WM_MOUSEMOVE), 1);
  EXPECT_EQ(GET_X_LPARAM(rec().All().back().lParam), 3);
  rec().Clear();
  hl::MoveMouseTo(POINT{150, 108});  // on the caption
  hl::RunUntilIdle();
  ASSERT_EQ(rec().Count("w", WM_NCMOUSEMOVE), 1);
  for (const auto& s : rec().All()) {
    if (s.message == WM_NCMOUSEMOVE) {
      EXPECT_EQ(static_cast<LRESULT>(s.wParam), HTCAPTION);
    }
  }
}

TEST_F(Input, WheelGoesToTheFocusAndUnusedWheelsReachTheParent) {
  HWND main = Make("main", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND child = Make("child", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, main);
  SetFocus(child);
  hl::RunUntilIdle();
  rec().Clear();
  hl::KeyDown(VK_SHIFT);
  hl::Wheel(-240);
  hl::KeyUp(VK_SHIFT);
  hl::RunUntilIdle();
  EXPECT_EQ(rec().Sequence({WM_MOUSEWHEEL}), (Strings{"child:WM_MOUSEWHEEL", "main:WM_MOUSEWHEEL"}));
  for (const auto& m : rec().All()) {
    if (m.message == WM_MOUSEWHEEL) {
      EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(m.wParam), -240);
      EXPECT_EQ(GET_KEYSTATE_WPARAM(m.wParam) & MK_SHIFT, MK_SHIFT);
    }
  }
}

TEST_F(Input, KeysGoToTheFocusWithStateAtRetrievalAndAltMakesSystemKeys) {
  HWND main = Make("main", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND edit = Make("edit", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, main);
  SetFocus(edit);
  hl::RunUntilIdle();
  rec().Clear();
  SHORT duringKey = 0;
  rec().handlers[{edit, WM_KEYDOWN}] = [&](HWND, UINT, WPARAM, LPARAM) {
    duringKey = GetKeyState(VK_CONTROL);
    return LRESULT{0};
  };
  hl::KeyDown(VK_CONTROL);
  hl::KeyDown('S');
  // The asynchronous state changes at once; the thread's state when the message is taken.
  EXPECT_LT(GetAsyncKeyState(VK_CONTROL), 0);
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);
  hl::RunUntilIdle();
  EXPECT_LT(duringKey, 0);
  hl::KeyUp('S');
  hl::KeyUp(VK_CONTROL);
  hl::RunUntilIdle();
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);
  EXPECT_EQ(rec().Sequence({WM_KEYDOWN, WM_KEYUP, WM_CHAR}),
            (Strings{"edit:WM_KEYDOWN", "edit:WM_KEYDOWN", "edit:WM_CHAR", "edit:WM_KEYUP", "edit:WM_KEYUP"}));
  rec().Clear();
  hl::KeyDown(VK_MENU);
  hl::PressKey('F');
  hl::KeyUp(VK_MENU);
  hl::RunUntilIdle();
  EXPECT_EQ(rec().Sequence({WM_SYSKEYDOWN, WM_SYSCHAR, WM_SYSKEYUP}),
            (Strings{"edit:WM_SYSKEYDOWN", "edit:WM_SYSKEYDOWN", "edit:WM_SYSCHAR", "edit:WM_SYSKEYUP",
                     "edit:WM_SYSKEYUP"}));
  // Caps Lock toggles with each press.
  hl::PressKey(VK_CAPITAL);
  hl::RunUntilIdle();
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
  hl::PressKey(VK_CAPITAL);
  hl::RunUntilIdle();
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);
  // A repeated press says so in bit 30.
  rec().Clear();
  hl::KeyDown('X');
  hl::KeyDown('X');
  hl::KeyUp('X');
  hl::RunUntilIdle();
  std::vector<LPARAM> downs;
  for (const auto& m : rec().All()) {
    if (m.message == WM_KEYDOWN) downs.push_back(m.lParam);
  }
  ASSERT_EQ(downs.size(), 2u);
  EXPECT_EQ(downs[0] & (1 << 30), 0);
  EXPECT_NE(downs[1] & (1 << 30), 0);
}

TEST_F(Input, KeysTypedAheadGoToTheFocusTheyAreReadWith) {
  // Tab moves the focus when its press is read; the keys typed after it, already queued by
  // then, belong to the window that has the focus when they are read, as a user typing ahead
  // of a slow program expects. With no focus they go to the active window as system keys.
  HWND main = Make("main", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND first = Make("first", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, main);
  HWND second = Make("second", WS_CHILD | WS_VISIBLE, 0, 30, 50, 20, main);
  SetFocus(first);
  hl::RunUntilIdle();
  HWND next = second;
  rec().handlers[{first, WM_KEYDOWN}] = [&](HWND, UINT, WPARAM key, LPARAM) {
    if (key == VK_TAB) SetFocus(next);
    return LRESULT{0};
  };
  struct Case {
    HWND focusAfterTab;
    Strings expected;
  };
  const Case cases[] = {
      {second,
       {"first:WM_KEYDOWN", "first:WM_CHAR", "second:WM_KEYUP", "second:WM_KEYDOWN",
        "second:WM_CHAR", "second:WM_KEYUP"}},
      {nullptr,
       {"first:WM_KEYDOWN", "first:WM_CHAR", "main:WM_SYSKEYUP", "main:WM_SYSKEYDOWN",
        "main:WM_SYSCHAR", "main:WM_SYSKEYUP"}},
  };
  for (const Case& c : cases) {
    SetFocus(first);
    hl::RunUntilIdle();
    rec().Clear();
    next = c.focusAfterTab;
    hl::PressKey(VK_TAB);
    hl::PressKey(VK_OEM_MINUS);
    hl::RunUntilIdle();
    EXPECT_EQ(
        rec().Sequence({WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCHAR}),
        c.expected);
  }
  // A key typed while nothing had the focus is an ordinary key for the window focused before
  // it is read.
  SetFocus(nullptr);
  hl::RunUntilIdle();
  rec().Clear();
  hl::KeyDown('Q');
  SetFocus(second);
  hl::KeyUp('Q');
  hl::RunUntilIdle();
  EXPECT_EQ(rec().Sequence({WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCHAR}),
            (Strings{"second:WM_KEYDOWN", "second:WM_CHAR", "second:WM_KEYUP"}));
}

TEST_F(Input, AKeyReleasedWhileItsWindowGoesComesUpAllTheSame) {
  // Ctrl+F4 closes the window that has the focus before Ctrl's release is taken from the
  // queue; Ctrl must not stay down for the window that has the focus next.
  HWND main = Make("main", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND doomed = Make("doomed", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, main);
  SetFocus(doomed);
  hl::RunUntilIdle();
  hl::KeyDown(VK_CONTROL);
  hl::RunUntilIdle();
  EXPECT_LT(GetKeyState(VK_CONTROL), 0);
  hl::KeyDown('Q');
  hl::KeyUp(VK_CONTROL);
  DestroyWindow(doomed);
  hl::RunUntilIdle();
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);
  EXPECT_GE(GetKeyState('Q'), 0);  // a press that went with its window is never taken
}

TEST_F(Input, TrackMouseEventReportsLeaveOnceAndHoverAfterRest) {
  HWND a = Make("a", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND b = Make("b", WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
  hl::MoveMouse(a, 10, 10);
  hl::RunUntilIdle();
  TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE | TME_HOVER, a, 0};
  ASSERT_TRUE(TrackMouseEvent(&tme));
  rec().Clear();
  hl::RunFor(20);
  ASSERT_EQ(rec().Count("a", WM_MOUSEHOVER), 1);
  EXPECT_EQ(GET_X_LPARAM(rec().All().back().lParam), 10);
  hl::MoveMouse(a, 20, 20);
  hl::MoveMouse(b, 5, 5);
  hl::MoveMouse(b, 6, 5);
  hl::RunUntilIdle();
  EXPECT_EQ(rec().Count("a", WM_MOUSELEAVE), 1);
  EXPECT_EQ(rec().Count("a", WM_MOUSEHOVER), 1);
  // Tracking a window the mouse is not over reports the leave at once.
  rec().Clear();
  tme.dwFlags = TME_LEAVE;
  ASSERT_TRUE(TrackMouseEvent(&tme));
  hl::RunUntilIdle();
  EXPECT_EQ(rec().Count("a", WM_MOUSELEAVE), 1);
  // The default hover time is 400 milliseconds.
  tme = TRACKMOUSEEVENT{sizeof(tme), TME_HOVER, b, HOVER_DEFAULT};
  ASSERT_TRUE(TrackMouseEvent(&tme));
  hl::RunFor(390);
  EXPECT_EQ(rec().Count("b", WM_MOUSEHOVER), 0);
  hl::RunFor(20);
  EXPECT_EQ(rec().Count("b", WM_MOUSEHOVER), 1);
  tme.cbSize = 3;
  EXPECT_FALSE(TrackMouseEvent(&tme));
}

TEST_F(Input, NonClientTrackingReportsLeavingTheFrame) {
  HWND w = Make("w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 200);
  hl::MoveMouseTo(POINT{150, 108});  // on the caption
  hl::RunUntilIdle();
  TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE | TME_NONCLIENT, w, 0};
  ASSERT_TRUE(TrackMouseEvent(&tme));
  rec().Clear();
  hl::MoveMouse(w, 20, 20);  // into the client area: the frame is left
  hl::RunUntilIdle();
  EXPECT_EQ(rec().Sequence({WM_NCMOUSELEAVE, WM_MOUSELEAVE, WM_MOUSEMOVE}),
            (Strings{"w:WM_NCMOUSELEAVE", "w:WM_MOUSEMOVE"}));
}

TEST_F(Input, TheLayoutNamesTheKeyThatTypesACharacterAndTheCharacterOfAKey) {
  const struct {
    char16_t character;
    SHORT key;  // shift state in the high byte
  } cases[] = {
      {u'a', 'A'},          {u'A', 0x100 | 'A'}, {u'1', '1'},         {u'!', 0x100 | '1'},
      {u'*', 0x100 | '8'},  {u'+', 0x100 | 0xBB}, {u'/', 0xBF},       {u' ', VK_SPACE},
      {u'\b', VK_BACK},     {u'\r', VK_RETURN},  {u'\n', 0x200 | VK_RETURN},
      {u'\x01', 0x200 | 'A'}, {u'\x7F', 0x200 | VK_BACK}, {u'\u00E9', -1}, {u'\u4E00', -1}, {0, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(VkKeyScanW(c.character), c.key) << int(c.character);
  // Every key found types its character again, with its shift state held.
  for (const auto& c : cases) {
    if (c.key == -1 || (c.key & 0xFF00)) continue;
    EXPECT_EQ(MapVirtualKeyW(UINT(c.key & 0xFF), MAPVK_VK_TO_CHAR), c.character >= u'a' && c.character <= u'z'
                                                                          ? UINT(c.character - u'a' + u'A')
                                                                          : UINT(c.character));
  }
  EXPECT_EQ(MapVirtualKeyW(0x6A, MAPVK_VK_TO_CHAR), UINT(u'*'));  // the keypad's own
  EXPECT_EQ(MapVirtualKeyW(VK_F1, MAPVK_VK_TO_CHAR), 0u);
  EXPECT_EQ(MapVirtualKeyW('A', 0), 0u);  // other mappings are not offered
}

// A new keyboard layout is told to the active window; default procedures pass it down the
// tree, and a window that answers it itself keeps it from its children.
TEST_F(Input, ALayoutChangeReachesTheActiveWindowAndItsChildrenDownTheTree) {
  HWND back = Make("back", WS_POPUP | WS_VISIBLE, 300, 0, 100, 100);
  Make("backChild", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, back);
  HWND main = Make("main", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
  HWND child = Make("child", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, main);
  Make("grandchild", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, child);
  HWND keeper = Make("keeper", WS_CHILD | WS_VISIBLE, 100, 0, 100, 100, main);
  Make("kept", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, keeper);
  rec().handlers[{keeper, WM_INPUTLANGCHANGE}] = [](HWND, UINT, WPARAM, LPARAM) { return LRESULT{1}; };
  ASSERT_EQ(GetActiveWindow(), main);
  hl::RunUntilIdle();
  rec().Clear();
  winapi::input::KeyboardLayoutChanged();
  EXPECT_EQ(rec().Sequence({WM_INPUTLANGCHANGE}), (Strings{"main:WM_INPUTLANGCHANGE", "child:WM_INPUTLANGCHANGE",
                                                           "grandchild:WM_INPUTLANGCHANGE", "keeper:WM_INPUTLANGCHANGE"}));
  for (const auto& m : rec().All()) {
    if (m.message == WM_INPUTLANGCHANGE) {
      EXPECT_EQ(m.lParam, 0x04090409);
    }
  }
}

}  // namespace
}  // namespace winapi_test
