// Using menus: the menu bar by keyboard and mouse, popup menus, notification by position.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/winapi/dialog_test_support.h"
#include "tests/winapi/winapi_test_support.h"
#include "winapi/detail/window_internal.h"
#include "winapi/menu.h"

namespace winapi_test {
namespace {

using winapi::headless::PressKey;
namespace hl = winapi::headless;

// Fixture for driving menus with simulated input. The bar holds File at position 0 and Edit at
// position 1. Recent sits inside File at position 3, because the separator counts as position 2.
// Tests queue keys or clicks, let a message loop run them, then compare the messages the frame
// received, turned into short strings.
class MenuUse : public WinapiTest {
 protected:
  void SetUp() override {
    WinapiTest::SetUp();
    bar_ = CreateMenu();
    file_ = CreatePopupMenu();
    edit_ = CreatePopupMenu();
    recent_ = CreatePopupMenu();
    AppendMenuW(file_, MF_STRING, 100, u"&Open");
    AppendMenuW(file_, MF_STRING, 101, u"&Save");
    AppendMenuW(file_, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(recent_, MF_STRING, 200, u"&1 one.qfnt");
    AppendMenuW(file_, MF_POPUP, reinterpret_cast<UINT_PTR>(recent_), u"&Recent");
    AppendMenuW(edit_, MF_STRING | MF_GRAYED, 300, u"Cu&t");
    AppendMenuW(edit_, MF_STRING, 301, u"&Copy");
    AppendMenuW(edit_, MF_STRING, 302, u"&Clear");
    AppendMenuW(bar_, MF_POPUP, reinterpret_cast<UINT_PTR>(file_), u"&File");
    AppendMenuW(bar_, MF_POPUP, reinterpret_cast<UINT_PTR>(edit_), u"&Edit");
    frame_ = Make("frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 400, 300);
    // From here the bar belongs to the frame: a destroyed window takes its menu along, and a
    // destroyed menu takes its submenus, so the fixture has no teardown for them.
    ASSERT_TRUE(SetMenu(frame_, bar_));
    // Creating and showing the frame produces messages of its own. Running them now and then
    // clearing the record lets a test start from an empty list.
    winapi::headless::RunUntilIdle();
    rec().Clear();
  }
  // Takes a WPARAM because most menu messages carry the handle there; WM_MENUCOMMAND carries it in
  // lParam, so its caller casts. A handle outside the fixture's four menus and the frame's system
  // menu becomes "?", which makes a comparison fail visibly.
  std::string name(WPARAM h) {
    const auto m = reinterpret_cast<HMENU>(h);
    if (m == GetSystemMenu(frame_, FALSE)) return "system";
    return m == bar_ ? "bar" : m == file_ ? "file" : m == edit_ ? "edit" : m == recent_ ? "recent" : "?";
  }
  // "WM_NAME:wParam" for the menu messages the frame heard, with menus named.
  std::vector<std::string> Heard() {
    std::vector<std::string> out;
    for (const Seen& s : rec().All()) {
      if (s.window != "frame") continue;
      switch (s.message) {
        case WM_INITMENU: out.push_back(std::string("INITMENU:") + name(s.wParam)); break;
        case WM_INITMENUPOPUP:
          // The low word of lParam is the position of the item that opens the popup, so Recent
          // opened from File reads "INITMENUPOPUP:recent:3". A popup opened directly by
          // TrackPopupMenu reads 0.
          out.push_back(std::string("INITMENUPOPUP:") + name(s.wParam) + ":" + std::to_string(LOWORD(s.lParam)));
          break;
        // The high word of wParam tells a menu choice from an accelerator. Taking the low word
        // alone makes both read the same, for example "COMMAND:100".
        case WM_COMMAND: out.push_back("COMMAND:" + std::to_string(LOWORD(s.wParam))); break;
        case WM_MENUCOMMAND:
          // This message has its arguments the other way round: wParam is the item's position and
          // lParam the menu. Choosing Copy gives "MENUCOMMAND:1:edit", without the command id 301.
          out.push_back("MENUCOMMAND:" + std::to_string(s.wParam) + ":" + name(static_cast<WPARAM>(s.lParam)));
          break;
        default: break;
      }
    }
    return out;
  }
  // The menu loop's messages the frame heard: entering and leaving it, each popup opened and
  // closed, the closing WM_MENUSELECT and what was chosen.
  std::vector<std::string> LoopHeard() {
    std::vector<std::string> out;
    for (const Seen& s : rec().All()) {
      if (s.window != "frame") continue;
      switch (s.message) {
        case WM_SYSCOMMAND:
          // The system uses the low four bits of a WM_SYSCOMMAND wParam for itself, so they are
          // masked off before comparing with SC_KEYMENU.
          out.push_back((s.wParam & 0xFFF0) == SC_KEYMENU ? "SYSCOMMAND:keymenu" : "SYSCOMMAND");
          break;
        case WM_ENTERMENULOOP: out.push_back("ENTERMENULOOP:" + std::to_string(s.wParam)); break;
        case WM_EXITMENULOOP: out.push_back("EXITMENULOOP:" + std::to_string(s.wParam)); break;
        case WM_INITMENU: out.push_back("INITMENU:" + name(s.wParam)); break;
        case WM_INITMENUPOPUP: out.push_back("INITMENUPOPUP:" + name(s.wParam)); break;
        case WM_UNINITMENUPOPUP:
          // The high word of lParam is MF_SYSMENU when the closing popup is the window's system
          // menu. The ":sys" suffix lets a test check that flag as well as the handle.
          out.push_back("UNINITMENUPOPUP:" + name(s.wParam) + (HIWORD(s.lParam) == MF_SYSMENU ? ":sys" : ""));
          break;
        case WM_MENUSELECT:
          // WM_MENUSELECT also arrives when the selection moves. Flags of 0xFFFF with a null menu
          // mean the menu has closed; the others are dropped so that expected lists need not name
          // every step of the selection.
          if (HIWORD(s.wParam) == 0xFFFF && s.lParam == 0) out.push_back("MENUSELECT:closed");
          break;
        case WM_COMMAND: out.push_back("COMMAND:" + std::to_string(LOWORD(s.wParam))); break;
        default: break;
      }
    }
    return out;
  }
  HWND frame_ = nullptr;
  HMENU bar_ = nullptr, file_ = nullptr, edit_ = nullptr, recent_ = nullptr;
};

using Strings = std::vector<std::string>;

// PressKey only queues input, so the whole sequence is in place before RunUntilIdle starts the
// menu loop that consumes it. In the first sequence, the second Down moves from Open to Save,
// hence command 101. One INITMENU per sequence shows that the loop was entered once.
TEST_F(MenuUse, AltThenArrowsAndEnterChooseAnItem) {
  PressKey(VK_MENU);
  PressKey(VK_DOWN);  // opens File with its first item selected
  PressKey(VK_DOWN);
  PressKey(VK_RETURN);
  winapi::headless::RunUntilIdle();
  EXPECT_EQ(Heard(), (Strings{"INITMENU:bar", "INITMENUPOPUP:file:0", "COMMAND:101"}));
  // Right from File goes to Edit; down skips nothing but separators, Enter on a grayed item
  // does nothing, Escape twice leaves.
  rec().Clear();
  PressKey(VK_F10);
  PressKey(VK_DOWN);
  PressKey(VK_RIGHT);
  PressKey(VK_RETURN);  // Cut is grayed
  // The first Escape closes the Edit popup and returns to the bar, the second leaves the bar. The
  // missing COMMAND entry below is the proof that Return on Cut chose nothing.
  PressKey(VK_ESCAPE);
  PressKey(VK_ESCAPE);
  winapi::headless::RunUntilIdle();
  EXPECT_EQ(Heard(), (Strings{"INITMENU:bar", "INITMENUPOPUP:file:0", "INITMENUPOPUP:edit:1"}));
  // Into a submenu and out of it by keyboard.
  rec().Clear();
  PressKey(VK_MENU);
  // Return on the bar opens File just as Down does, with Open selected. Up then wraps to Recent,
  // Right opens it with its one item selected, and Return sends 200.
  PressKey(VK_RETURN);
  PressKey(VK_UP);  // wraps to Recent
  PressKey(VK_RIGHT);
  PressKey(VK_RETURN);
  winapi::headless::RunUntilIdle();
  EXPECT_EQ(Heard(), (Strings{"INITMENU:bar", "INITMENUPOPUP:file:0", "INITMENUPOPUP:recent:3", "COMMAND:200"}));
}

TEST_F(MenuUse, MnemonicsOpenAndChoose) {
  // Alt has to stay down while the letter is pressed, so that the letter arrives as a mnemonic for
  // the bar. Once the popup is open, plain letters are enough.
  winapi::headless::KeyDown(VK_MENU);
  PressKey('E');
  winapi::headless::KeyUp(VK_MENU);
  PressKey('O');  // no item of Edit: nothing
  PressKey('C');  // Copy and Clear share C: the first is selected
  PressKey('C');  // then the next
  PressKey(VK_RETURN);
  winapi::headless::RunUntilIdle();
  EXPECT_EQ(Heard(), (Strings{"INITMENU:bar", "INITMENUPOPUP:edit:1", "COMMAND:302"}));
  rec().Clear();
  winapi::headless::KeyDown(VK_MENU);
  PressKey('F');
  winapi::headless::KeyUp(VK_MENU);
  PressKey('S');  // a single match is chosen at once
  winapi::headless::RunUntilIdle();
  EXPECT_EQ(Heard(), (Strings{"INITMENU:bar", "INITMENUPOPUP:file:0", "COMMAND:101"}));
}

// Alt used in a chord is not Alt pressed alone: a click or a drag with Alt held (a tool's
// Alt-modified drag), a key pressed while Alt is down (taken by an accelerator, so the window
// never sees it), Ctrl held with Alt. Its release leaves the menu bar closed, and the keys after
// it reach the window, also when the accelerator's command raised an alert in between. Alt
// pressed and released alone still opens the bar.
TEST_F(MenuUse, AltReleasedAfterAChordLeavesTheMenuBarClosed) {
  // Alt+G and Ctrl+Alt+K send commands the menu lacks; Ctrl+Alt+M's command raises an alert
  // that the user answers with Return.
  const ACCEL entries[] = {{FVIRTKEY | FALT, 'G', 900},
                           {FVIRTKEY | FCONTROL | FALT, 'K', 901},
                           {FVIRTKEY | FCONTROL | FALT, 'M', 902}};
  const HACCEL table = winapi::detail::MakeAcceleratorTable(entries, 3);
  ASSERT_NE(table, nullptr);
  std::function<void()> whileAlertOpen;
  int answer = 0;
  // The handler reads whileAlertOpen by reference, so the case loop must set it before pumping.
  // Only command 902 raises the alert; the others just return.
  rec().handlers[{frame_, WM_COMMAND}] = [&](HWND, UINT, WPARAM wParam, LPARAM) {
    if (LOWORD(wParam) == 902) {
      // MessageBoxW does not return until it is answered, so the script must exist before the
      // call. It lets the keys go while the alert is up, then presses Return, which picks the
      // default button, OK.
      InputScript script({whileAlertOpen, Press(VK_RETURN)});
      answer = MessageBoxW(frame_, u"The glyph has no outline.", u"Quill", MB_OKCANCEL);
    }
    return LRESULT{0};
  };
  // A loop of its own is needed because keys must be offered to the accelerator table first. A
  // message the table takes is neither translated nor dispatched, which is why the window does not
  // see the G of Alt+G.
  auto pump = [table] {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (TranslateAcceleratorW(msg.hwnd, table, &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  };
  // Returns a function that plays the list later, true for a key going down and false for one
  // going up. The list is captured by copy because the cases are built well before they run.
  auto keys = [](std::vector<std::pair<int, bool>> list) {
    return [list] {
      for (const auto& [key, down] : list) down ? hl::KeyDown(key) : hl::KeyUp(key);
    };
  };
  // Alt goes down first and comes up last, so the button press, the move and the release all fall
  // within the hold.
  auto drag = [this](hl::Button button) {
    return [this, button] {
      hl::KeyDown(VK_MENU);
      hl::MoveMouse(frame_, 60, 60);
      hl::PressButton(button);
      hl::MoveMouse(frame_, 90, 80);
      hl::ReleaseButton(button);
      hl::KeyUp(VK_MENU);
    };
  };
  // Serves as a probe for an open menu: a menu loop would swallow Return as a choice, so the frame
  // would not get it as WM_KEYDOWN.
  auto returnsHeard = [this] {
    int n = 0;
    for (const Seen& s : rec().All()) n += s.window == "frame" && s.message == WM_KEYDOWN && s.wParam == VK_RETURN;
    return n;
  };
  struct Case {
    const char* what;
    std::function<void()> input;
    std::function<void()> whileAlertOpen;  // for Ctrl+Alt+M: the keys let go once the alert is up
    // Compared with LoopHeard, so the list holds at most a command. If the bar opened, entries
    // such as "SYSCOMMAND:keymenu" or "ENTERMENULOOP:0" would break the match.
    Strings heard;
  };
  // The cases vary what interrupts the hold and which key is let go last. The repeated Alt after G
  // stands for keyboard auto-repeat: a second Alt down must not make the chord look like Alt
  // pressed alone.
  const Case cases[] = {
      {"a left drag", drag(hl::Button::Left), nullptr, {}},
      {"a right drag", drag(hl::Button::Right), nullptr, {}},
      {"Alt+G", keys({{VK_MENU, true}, {'G', true}, {'G', false}, {VK_MENU, false}}), nullptr,
       {"COMMAND:900"}},
      {"Alt+G with Alt repeating after it",
       keys({{VK_MENU, true}, {'G', true}, {'G', false}, {VK_MENU, true}, {VK_MENU, false}}), nullptr,
       {"COMMAND:900"}},
      {"Ctrl+Alt+K, Alt let go last",
       keys({{VK_CONTROL, true}, {VK_MENU, true}, {'K', true}, {'K', false}, {VK_CONTROL, false}, {VK_MENU, false}}),
       nullptr, {"COMMAND:901"}},
      {"Ctrl+Alt+K, Ctrl let go last",
       keys({{VK_CONTROL, true}, {VK_MENU, true}, {'K', true}, {'K', false}, {VK_MENU, false}, {VK_CONTROL, false}}),
       nullptr, {"COMMAND:901"}},
      {"Ctrl+Alt with no other key",
       keys({{VK_CONTROL, true}, {VK_MENU, true}, {VK_MENU, false}, {VK_CONTROL, false}}), nullptr, {}},
      {"Alt+Ctrl with no other key",
       keys({{VK_MENU, true}, {VK_CONTROL, true}, {VK_CONTROL, false}, {VK_MENU, false}}), nullptr, {}},
      {"Ctrl+Alt+M raising an alert", keys({{VK_CONTROL, true}, {VK_MENU, true}, {'M', true}}),
       keys({{'M', false}, {VK_CONTROL, false}, {VK_MENU, false}}), {"COMMAND:902"}},
      {"Ctrl+Alt+M raising an alert, Alt let go first", keys({{VK_CONTROL, true}, {VK_MENU, true}, {'M', true}}),
       keys({{VK_MENU, false}, {'M', false}, {VK_CONTROL, false}}), {"COMMAND:902"}},
      {"Ctrl+Alt+M raising an alert, all let go before it is up",
       keys({{VK_CONTROL, true}, {VK_MENU, true}, {'M', true}, {'M', false}, {VK_CONTROL, false}, {VK_MENU, false}}),
       [] {}, {"COMMAND:902"}},
  };
  for (const Case& c : cases) {
    rec().Clear();
    whileAlertOpen = c.whileAlertOpen;
    // Reset for every case, otherwise an IDOK left from an earlier alert would hide one that did
    // not come up.
    answer = 0;
    c.input();
    // A non-null whileAlertOpen also marks the cases that expect an alert, which is why one of
    // them passes an empty lambda. There the script presses Return; here it is queued after the
    // chord to see where it goes.
    if (!c.whileAlertOpen) PressKey(VK_RETURN);
    pump();
    EXPECT_EQ(LoopHeard(), c.heard) << c.what;
    if (c.whileAlertOpen) {
      EXPECT_EQ(answer, IDOK) << c.what << ": Return reaches the alert";
    } else {
      EXPECT_EQ(returnsHeard(), 1) << c.what << ": Return reaches the window";
    }
  }
  // The handler refers to local variables of this test, so it is removed before they go out of
  // scope.
  rec().handlers.erase({frame_, WM_COMMAND});
  DestroyAcceleratorTable(table);
  // Zero repeats is a quick tap; two give Alt down three times and then up, as when the key is
  // held. Both count as Alt alone.
  for (const int repeats : {0, 2}) {
    rec().Clear();
    hl::KeyDown(VK_MENU);
    for (int i = 0; i < repeats; ++i) hl::KeyDown(VK_MENU);
    hl::KeyUp(VK_MENU);
    hl::RunUntilIdle();
    const Strings heard = LoopHeard();
    // Must stop the test here, since front() on an empty vector is undefined.
    ASSERT_FALSE(heard.empty()) << repeats;
    EXPECT_EQ(heard.front(), "SYSCOMMAND:keymenu") << repeats;
  }
}

TEST_F(MenuUse, NotificationByPositionAndMouseOnTheBar) {
  MENUINFO info{};
  info.cbSize = sizeof info;
  info.fMask = MIM_STYLE | MIM_APPLYTOSUBMENUS;
  info.dwStyle = MNS_NOTIFYBYPOS;
  SetMenuInfo(bar_, &info);
  // A click on the bar item opens its popup; keys go on from there.
  RECT item;
  ASSERT_TRUE(GetMenuItemRect(frame_, bar_, 1, &item));
  RECT client;
  GetClientRect(frame_, &client);
  // GetMenuItemRect answers in screen coordinates, so the client origin is converted before the
  // two are compared.
  POINT origin{0, 0};
  ClientToScreen(frame_, &origin);
  EXPECT_EQ(item.bottom, origin.y) << "the bar's row is right above the client area";
  // The second item starts where the first one ends, and the first starts at the client area's
  // left edge. The expected left is therefore the origin plus the first item's width.
  EXPECT_EQ(item.left, origin.x + [&] {
    RECT first;
    GetMenuItemRect(frame_, bar_, 0, &first);
    return first.right - first.left;
  }());
  winapi::headless::MoveMouseTo(POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2});
  winapi::headless::PressButton();
  winapi::headless::ReleaseButton();
  // A popup opened by mouse has nothing selected yet, so the first Down lands on Cut at position
  // 0. Opened by keyboard, it would already be there.
  PressKey(VK_DOWN);  // Cut
  PressKey(VK_DOWN);  // Copy
  PressKey(VK_RETURN);
  winapi::headless::RunUntilIdle();
  EXPECT_EQ(Heard(), (Strings{"INITMENU:bar", "INITMENUPOPUP:edit:1", "MENUCOMMAND:1:edit"}));
}

TEST_F(MenuUse, PopupMenusReturnOrSendTheirCommand) {
  POINT at{100, 100};
  // TrackPopupMenu runs its own loop and returns when the menu closes, so the keys are queued
  // beforehand. The popup starts with no selection: two Downs reach Copy, and its id 301 is
  // returned.
  PressKey(VK_DOWN);
  PressKey(VK_DOWN);
  PressKey(VK_RETURN);
  EXPECT_EQ(TrackPopupMenu(edit_, TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y, 0, frame_, nullptr), 301);
  EXPECT_EQ(Heard(), Strings{});
  PressKey(VK_ESCAPE);
  EXPECT_EQ(TrackPopupMenu(edit_, TPM_RETURNCMD, at.x, at.y, 0, frame_, nullptr), 0);
  EXPECT_EQ(Heard(), (Strings{"INITMENU:edit", "INITMENUPOPUP:edit:0"}));
  // Without TPM_RETURNCMD the command is posted; an item can be clicked while open.
  rec().Clear();
  PressKey(VK_DOWN);
  PressKey(VK_RETURN);
  // Without TPM_RETURNCMD the result only says success or failure. The command is still in the
  // queue at this point, so it must be pumped before the record is compared.
  EXPECT_TRUE(TrackPopupMenu(file_, 0, at.x, at.y, 0, frame_, nullptr));
  winapi::headless::RunUntilIdle();
  EXPECT_EQ(Heard(), (Strings{"INITMENU:file", "INITMENUPOPUP:file:0", "COMMAND:100"}));
  // A click outside closes the menu with nothing chosen.
  rec().Clear();
  // The point lies outside the popup opened at 100,100 and also outside the frame, which starts at
  // 20,20.
  winapi::headless::MoveMouseTo(POINT{5, 5});
  winapi::headless::PressButton();
  winapi::headless::ReleaseButton();
  EXPECT_EQ(TrackPopupMenu(file_, TPM_RETURNCMD, at.x, at.y, 0, frame_, nullptr), 0);
}

TEST_F(MenuUse, AFailureInsideTheMenuLoopClosesTheMenu) {
  struct Case {
    const char* what;
    std::function<void()> open;  // opens a menu whose loop then meets the failure
  };
  const Case cases[] = {
      {"popup", [this] { TrackPopupMenu(file_, TPM_RETURNCMD, 100, 100, 0, frame_, nullptr); }},
      {"menu bar",
       [] {
         PressKey(VK_MENU);
         PressKey(VK_DOWN);
         winapi::headless::RunUntilIdle();
       }},
  };
  for (const Case& c : cases) {
    bool failed = false;
    RECT item{};
    bool popupWasOpen = false;
    // The idle handler runs once the queued input is used up, which here is inside the menu loop.
    // It first notes whether File is open, as GetMenuItemRect succeeds for a popup only while it
    // is shown. Without that check, a menu that never opened would pass the test.
    winapi::headless::SetIdleHandler([&]() -> bool {
      popupWasOpen = GetMenuItemRect(frame_, file_, 0, &item) == TRUE;
      throw std::runtime_error("failure inside the menu");
    });
    try {
      c.open();
    } catch (const std::runtime_error&) {
      failed = true;
    }
    // Has to be removed before the checks: the TrackPopupMenu below would reach idle handling
    // again, and the handler refers to variables of this iteration.
    winapi::headless::SetIdleHandler(nullptr);
    EXPECT_TRUE(failed) << c.what;
    EXPECT_TRUE(popupWasOpen) << c.what;
    EXPECT_EQ(GetCapture(), nullptr) << c.what;
    EXPECT_FALSE(GetMenuItemRect(frame_, file_, 0, &item)) << c.what << ": the menu still counts as open";
    EXPECT_EQ(GetMenuState(bar_, 0, MF_BYPOSITION) & MF_HILITE, 0u) << c.what;
    // The menus work as before.
    rec().Clear();
    // Open is chosen again to show that no capture, open popup or stale input is left over to
    // disturb the next menu.
    PressKey(VK_DOWN);
    PressKey(VK_RETURN);
    EXPECT_EQ(TrackPopupMenu(file_, TPM_RETURNCMD, 100, 100, 0, frame_, nullptr), 100) << c.what;
    winapi::headless::RunUntilIdle();
  }
}

// Before sending a command that the menu holds, TranslateAcceleratorW announces the menu and the
// popups leading to the item, so the program can update item states. Only then is the state
// checked, and a grayed item drops the command.
TEST_F(MenuUse, AcceleratorsSendOnlyCommandsTheMenuOffers) {
  // Ctrl+O is Open, Ctrl+R the submenu's item, Ctrl+X the grayed Cut, Ctrl+Q a command
  // the menu does not hold.
  const ACCEL entries[] = {{FVIRTKEY | FCONTROL, 'O', 100}, {FVIRTKEY | FCONTROL, 'R', 200},
                           {FVIRTKEY | FCONTROL, 'X', 300}, {FVIRTKEY | FCONTROL, 'Q', 900}};
  const HACCEL table = winapi::detail::MakeAcceleratorTable(entries, 4);
  ASSERT_NE(table, nullptr);
  // Returns how many messages the table took. Of the four key events only the letter going down
  // matches an entry, so the answer is 1 even when no command follows.
  auto press = [&](int key) {
    winapi::headless::KeyDown(VK_CONTROL);
    winapi::headless::KeyDown(key);
    winapi::headless::KeyUp(key);
    winapi::headless::KeyUp(VK_CONTROL);
    int taken = 0;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (TranslateAcceleratorW(frame_, table, &msg)) {
        ++taken;
        continue;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    return taken;
  };
  struct Case {
    const char* what;
    int key;
    std::function<void()> before;
    Strings heard;
  };
  // Command 200 lies in Recent inside File, so File is announced at position 0 before Recent at
  // position 3. Command 900 is not in the menu, so nothing is announced and it is sent directly. A
  // disabled window gets neither.
  const Case cases[] = {
      {"an enabled item", 'O', nullptr, {"INITMENU:bar", "INITMENUPOPUP:file:0", "COMMAND:100"}},
      {"an item of a submenu", 'R', nullptr,
       {"INITMENU:bar", "INITMENUPOPUP:file:0", "INITMENUPOPUP:recent:3", "COMMAND:200"}},
      {"a grayed item", 'X', nullptr, {"INITMENU:bar", "INITMENUPOPUP:edit:1"}},
      {"a command the menu lacks", 'Q', nullptr, {"COMMAND:900"}},
      {"a disabled window", 'O', [this] { EnableWindow(frame_, FALSE); }, {}},
      {"an item grayed while the menu updates", 'O',
       [this] {
         // Open is still enabled when the key arrives and is grayed only when File is announced.
         // The missing COMMAND entry shows that the state is read after the announcement.
         rec().handlers[{frame_, WM_INITMENUPOPUP}] = [this](HWND, UINT, WPARAM popup, LPARAM) {
           if (reinterpret_cast<HMENU>(popup) == file_) EnableMenuItem(file_, 100, MF_BYCOMMAND | MF_GRAYED);
           return LRESULT{0};
         };
       },
       {"INITMENU:bar", "INITMENUPOPUP:file:0"}},
      {"an item enabled while the menu updates", 'X',
       [this] {
         // The reverse: Cut is grayed when the key arrives, and enabling it during the
         // announcement is enough for command 300 to go out.
         rec().handlers[{frame_, WM_INITMENUPOPUP}] = [this](HWND, UINT, WPARAM popup, LPARAM) {
           if (reinterpret_cast<HMENU>(popup) == edit_) EnableMenuItem(edit_, 300, MF_BYCOMMAND | MF_ENABLED);
           return LRESULT{0};
         };
       },
       {"INITMENU:bar", "INITMENUPOPUP:edit:1", "COMMAND:300"}},
  };
  for (const Case& c : cases) {
    // Earlier cases leave the frame disabled, items changed or a handler installed. All of that is
    // undone before the case's own preparation, and the record is cleared last so that it holds
    // just what the key press caused.
    EnableWindow(frame_, TRUE);
    EnableMenuItem(file_, 100, MF_BYCOMMAND | MF_ENABLED);
    EnableMenuItem(edit_, 300, MF_BYCOMMAND | MF_GRAYED);
    rec().handlers.erase({frame_, WM_INITMENUPOPUP});
    winapi::headless::RunUntilIdle();
    if (c.before) c.before();
    rec().Clear();
    EXPECT_EQ(press(c.key), 1) << c.what << ": the key is taken either way";
    EXPECT_EQ(Heard(), c.heard) << c.what;
  }
  rec().handlers.erase({frame_, WM_INITMENUPOPUP});
  EnableWindow(frame_, TRUE);
  DestroyAcceleratorTable(table);
}

// The menu loop in Win32's order: WM_ENTERMENULOOP before WM_INITMENU (after SC_KEYMENU from
// the keyboard); each popup's WM_UNINITMENUPOPUP once it has closed, the deepest first and
// before the next opens; then the closing WM_MENUSELECT, WM_EXITMENULOOP, and last the posted
// command. wParam is TRUE for TrackPopupMenu.
TEST_F(MenuUse, TheLoopIsEnteredFirstAndLeftAfterEveryPopupClosed) {
  // For scenarios on the bar, where the menu loop runs inside RunUntilIdle. The TrackPopupMenu
  // scenarios queue their keys themselves, because that call must come after the keys and before
  // any pumping.
  auto keys = [](std::initializer_list<int> list) {
    for (int k : list) PressKey(k);
    winapi::headless::RunUntilIdle();
  };
  // In the submenu choice, Up wraps from Open to Recent, Right opens it and Return chooses 200. In
  // the dismissed one, Left closes just Recent, the first Escape closes File and the second leaves
  // the bar.
  const struct {
    const char* what;
    std::function<void()> act;
    Strings expected;
  } scenarios[] = {
      {"the bar by keyboard, an item chosen", [&] { keys({VK_MENU, VK_DOWN, VK_RETURN}); },
       {"SYSCOMMAND:keymenu", "ENTERMENULOOP:0", "INITMENU:bar", "INITMENUPOPUP:file", "UNINITMENUPOPUP:file",
        "MENUSELECT:closed", "EXITMENULOOP:0", "COMMAND:100"}},
      {"a choice in a submenu", [&] { keys({VK_MENU, VK_DOWN, VK_UP, VK_RIGHT, VK_RETURN}); },
       {"SYSCOMMAND:keymenu", "ENTERMENULOOP:0", "INITMENU:bar", "INITMENUPOPUP:file", "INITMENUPOPUP:recent",
        "UNINITMENUPOPUP:recent", "UNINITMENUPOPUP:file", "MENUSELECT:closed", "EXITMENULOOP:0", "COMMAND:200"}},
      {"out of a submenu by Left, then dismissed",
       [&] { keys({VK_MENU, VK_DOWN, VK_UP, VK_RIGHT, VK_LEFT, VK_ESCAPE, VK_ESCAPE}); },
       {"SYSCOMMAND:keymenu", "ENTERMENULOOP:0", "INITMENU:bar", "INITMENUPOPUP:file", "INITMENUPOPUP:recent",
        "UNINITMENUPOPUP:recent", "UNINITMENUPOPUP:file", "MENUSELECT:closed", "EXITMENULOOP:0"}},
      {"along the bar", [&] { keys({VK_MENU, VK_DOWN, VK_RIGHT, VK_ESCAPE, VK_ESCAPE}); },
       {"SYSCOMMAND:keymenu", "ENTERMENULOOP:0", "INITMENU:bar", "INITMENUPOPUP:file", "UNINITMENUPOPUP:file",
        "INITMENUPOPUP:edit", "UNINITMENUPOPUP:edit", "MENUSELECT:closed", "EXITMENULOOP:0"}},
      {"the bar with no popup open", [&] { keys({VK_MENU, VK_ESCAPE}); },
       {"SYSCOMMAND:keymenu", "ENTERMENULOOP:0", "INITMENU:bar", "MENUSELECT:closed", "EXITMENULOOP:0"}},
      {"a popup menu, an item chosen",
       [&] {
         PressKey(VK_DOWN);
         PressKey(VK_DOWN);
         PressKey(VK_RETURN);
         TrackPopupMenu(edit_, 0, 100, 100, 0, frame_, nullptr);
         // The chosen command was posted, so it arrives after EXITMENULOOP and needs this extra
         // run to be heard.
         winapi::headless::RunUntilIdle();
       },
       {"ENTERMENULOOP:1", "INITMENU:edit", "INITMENUPOPUP:edit", "UNINITMENUPOPUP:edit", "MENUSELECT:closed",
        "EXITMENULOOP:1", "COMMAND:301"}},
      {"the system menu as a popup, dismissed",
       [&] {
         PressKey(VK_ESCAPE);
         TrackPopupMenu(GetSystemMenu(frame_, FALSE), TPM_RETURNCMD, 100, 100, 0, frame_, nullptr);
       },
       {"ENTERMENULOOP:1", "INITMENU:system", "INITMENUPOPUP:system", "UNINITMENUPOPUP:system:sys",
        "MENUSELECT:closed", "EXITMENULOOP:1"}},
      {"a popup menu that notifies nobody",
       [&] {
         PressKey(VK_ESCAPE);
         // TPM_NONOTIFY silences the whole sequence, entering and leaving the loop included, so
         // the expected list is empty.
         TrackPopupMenu(file_, TPM_RETURNCMD | TPM_NONOTIFY, 100, 100, 0, frame_, nullptr);
       },
       {}},
  };
  for (const auto& s : scenarios) {
    rec().Clear();
    s.act();
    EXPECT_EQ(LoopHeard(), s.expected) << s.what;
  }
}

}  // namespace
}  // namespace winapi_test
