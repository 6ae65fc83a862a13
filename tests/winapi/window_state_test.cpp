// Focus, capture, activation, z-order, showing, moving and sizing with their messages.
#include <algorithm>
#include <cstddef>
#include <iterator>

#include "winapi/gdi.h"
#include "winapi_test_support.h"

namespace winapi_test {
namespace {

using Strings = std::vector<std::string>;

class WindowState : public WinapiTest {};

TEST_F(WindowState, FocusMovesBetweenChildrenWithKillThenSet) {
  HWND main = Make("main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200);
  HWND a = Make("a", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, main, 1);
  HWND b = Make("b", WS_CHILD | WS_VISIBLE, 60, 0, 50, 50, main, 2);
  rec().Clear();
  // SetFocus returns the window that had the focus before: main got it when it was shown and
  // activated.
  EXPECT_EQ(SetFocus(a), main);
  EXPECT_EQ(SetFocus(b), a);
  EXPECT_EQ(GetFocus(), b);
  EXPECT_EQ(rec().Sequence({WM_SETFOCUS, WM_KILLFOCUS}),
            (Strings{"main:WM_KILLFOCUS", "a:WM_SETFOCUS", "a:WM_KILLFOCUS", "b:WM_SETFOCUS"}));
  // The previous focus travels in wParam.
  EXPECT_EQ(rec().All().back().wParam, reinterpret_cast<WPARAM>(a));
  // Disabling the focused window takes the focus away.
  EnableWindow(b, FALSE);
  // No other window takes over the focus here, unlike when a focused child is hidden or destroyed.
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_FALSE(IsWindowEnabled(b));
}

TEST_F(WindowState, HidingOrDestroyingAFocusedChildGivesTheFocusToItsParent) {
  HWND main = Make("main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200);
  HWND a = Make("a", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, main, 1);
  HWND inner = Make("inner", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, a, 2);
  SetFocus(inner);
  rec().Clear();
  // The focus is on inner, a child of a. Hiding a makes inner invisible too, and the focus goes
  // past both of them to main.
  ShowWindow(a, SW_HIDE);
  EXPECT_EQ(GetFocus(), main);  // the parent of the hidden window, not of the focused one
  SetFocus(main);
  HWND b = Make("b", WS_CHILD | WS_VISIBLE, 60, 0, 50, 50, main, 3);
  SetFocus(b);
  rec().Clear();
  DestroyWindow(b);
  // Destroying a visible child hides it first and hands the focus to the parent, so b has already
  // lost it when WM_DESTROY arrives.
  EXPECT_EQ(rec().Sequence({WM_SHOWWINDOW, WM_KILLFOCUS, WM_SETFOCUS, WM_DESTROY, WM_NCDESTROY}),
            (Strings{"b:WM_SHOWWINDOW", "b:WM_KILLFOCUS", "main:WM_SETFOCUS", "b:WM_DESTROY", "b:WM_NCDESTROY"}));
  EXPECT_EQ(GetFocus(), main);
}

TEST_F(WindowState, OwnedWindowsStayAboveTheirOwner) {
  HWND owner = Make("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100);
  HWND palette = Make("palette", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, owner, 0, WS_EX_TOOLWINDOW);
  HWND other = Make("other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100);
  // The window shown last is activated and placed on top, above the owner and its palette.
  EXPECT_EQ(winapi::headless::ZOrder(nullptr).front(), other);
  SetActiveWindow(owner);
  // Raising the owner takes its palette along: the palette stays directly above it, and both pass
  // the other window.
  EXPECT_EQ(winapi::headless::ZOrder(nullptr), (std::vector<HWND>{palette, owner, other}));
}

TEST_F(WindowState, ActivationSwitchesBetweenTopLevelWindows) {
  HWND one = Make("one", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100);
  HWND two = Make("two", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 100, 100);
  EXPECT_EQ(GetActiveWindow(), two);
  EXPECT_EQ(winapi::headless::ZOrder(nullptr).front(), two);
  rec().Clear();
  SetActiveWindow(one);
  // The old window is deactivated before the new one is activated, and the focus moves after both.
  // WM_ACTIVATEAPP is in the filter but absent from the result, because activation stays within
  // the same application.
  EXPECT_EQ(rec().Sequence({WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP, WM_SETFOCUS, WM_KILLFOCUS}),
            (Strings{"two:WM_NCACTIVATE", "two:WM_ACTIVATE", "one:WM_NCACTIVATE", "one:WM_ACTIVATE",
                     "two:WM_KILLFOCUS", "one:WM_SETFOCUS"}));
  EXPECT_EQ(GetForegroundWindow(), one);
  EXPECT_EQ(winapi::headless::ZOrder(nullptr).front(), one);
  // Hiding the active window activates the next one.
  ShowWindow(one, SW_HIDE);
  // The focus follows activation to the remaining top-level window.
  EXPECT_EQ(GetActiveWindow(), two);
  EXPECT_EQ(GetFocus(), two);
}

TEST_F(WindowState, ZOrderFollowsInsertAfterAndTopmost) {
  HWND a = Make("a", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
  HWND b = Make("b", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
  HWND c = Make("c", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
  // Made last, shown last: c, b, a from the top.
  EXPECT_EQ(winapi::headless::ZOrder(nullptr).front(), c);
  // SWP_NOMOVE and SWP_NOSIZE make the zero position and size count for nothing, so the call
  // changes the z-order alone.
  SetWindowPos(a, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(winapi::headless::ZOrder(nullptr).front(), a);
  EXPECT_TRUE(GetWindowLongW(a, GWL_EXSTYLE) & WS_EX_TOPMOST);
  BringWindowToTop(b);  // stays below the topmost window
  // From a, c, b the call lifts b over c, but a is topmost and ordinary windows cannot pass it.
  EXPECT_EQ(winapi::headless::ZOrder(nullptr), (std::vector<HWND>{a, b, c}));
  SetWindowPos(b, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(winapi::headless::ZOrder(nullptr), (std::vector<HWND>{a, c, b}));
}

TEST_F(WindowState, MoveAndSizeSendPositionMessagesWithClientValues) {
  // The window is created without WS_VISIBLE, so the messages checked below do not depend on
  // showing or activation.
  HWND w = Make("w", WS_OVERLAPPEDWINDOW, 100, 100, 300, 200);
  rec().Clear();
  MoveWindow(w, 10, 20, 400, 300, TRUE);
  EXPECT_EQ(rec().Sequence({WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE, WM_GETMINMAXINFO}),
            (Strings{"w:WM_WINDOWPOSCHANGING", "w:WM_GETMINMAXINFO", "w:WM_WINDOWPOSCHANGED", "w:WM_SIZE", "w:WM_MOVE"}));
  RECT frame = {0, 0, 0, 0};
  // Adjusting an empty rectangle leaves just the frame around it, so its width and height are what
  // the frame adds to a client area. Taking them from 400 and 300 gives the expected client size.
  AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
  RECT client;
  GetClientRect(w, &client);
  EXPECT_EQ(client.right, 400 - (frame.right - frame.left));
  EXPECT_EQ(client.bottom, 300 - (frame.bottom - frame.top));
  // WM_SIZE carries the client size, not the outer 400 by 300. The sequence above has already
  // shown that such a message exists, so this loop cannot pass by finding none.
  for (const auto& s : rec().All()) {
    if (s.message == WM_SIZE) {
      EXPECT_EQ(LOWORD(s.lParam), client.right);
      EXPECT_EQ(HIWORD(s.lParam), client.bottom);
    }
  }
  // The same place and size: no size or move message.
  rec().Clear();
  MoveWindow(w, 10, 20, 400, 300, TRUE);
  EXPECT_EQ(rec().Count("w", WM_SIZE), 0);
  EXPECT_EQ(rec().Count("w", WM_MOVE), 0);
  // SWP_NOSENDCHANGING leaves out the changing notice.
  rec().Clear();
  SetWindowPos(w, nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER | SWP_NOSENDCHANGING | SWP_NOACTIVATE);
  EXPECT_EQ(rec().Count("w", WM_WINDOWPOSCHANGING), 0);
  // The size did change, so WM_SIZE still arrives even though the changing notice was suppressed.
  EXPECT_EQ(rec().Count("w", WM_SIZE), 1);
}

TEST_F(WindowState, ChildAskedToActivateHearsChildActivate) {
  HWND main = Make("main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200);
  HWND child = Make("child", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, main);
  EXPECT_EQ(rec().Count("child", WM_CHILDACTIVATE), 0);  // showing does not activate
  MoveWindow(child, 5, 5, 50, 50, TRUE);
  EXPECT_EQ(rec().Count("child", WM_CHILDACTIVATE), 0);
  // Without SWP_NOACTIVATE this call asks for activation. A child cannot become the active window,
  // so it gets WM_CHILDACTIVATE and main stays active.
  SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(rec().Count("child", WM_CHILDACTIVATE), 1);
  EXPECT_EQ(GetActiveWindow(), main);
}

TEST_F(WindowState, ChangingNoticeMayAlterThePlacement) {
  HWND w = Make("w", WS_POPUP, 0, 0, 100, 100);
  // The handler edits the WINDOWPOS in place before the placement is applied. The caller asks for
  // 200 by 150; the width becomes 77 and the untouched height stays 150.
  rec().handlers[{w, WM_WINDOWPOSCHANGING}] = [](HWND, UINT, WPARAM, LPARAM l) {
    reinterpret_cast<WINDOWPOS*>(l)->cx = 77;
    return LRESULT{0};
  };
  SetWindowPos(w, nullptr, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.right - r.left, 77);
  EXPECT_EQ(r.bottom - r.top, 150);
}

TEST_F(WindowState, MaximiseMinimiseAndRestore) {
  // Fixes the screen size that the maximised extents below are computed from.
  winapi::headless::SetScreenSize(1920, 1080);
  HWND w = Make("w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
  rec().Clear();
  ShowWindow(w, SW_MAXIMIZE);
  EXPECT_TRUE(IsZoomed(w));
  RECT client;
  GetClientRect(w, &client);
  // The side borders hang over the screen's edges, so the client area spans its full width.
  EXPECT_EQ(client.right, 1920);
  // Only the sizing border lies beyond the screen's edges: the caption and menu bar stay in view.
  const int border = GetSystemMetrics(SM_CXFRAME);
  RECT maximised;
  GetWindowRect(w, &maximised);
  EXPECT_EQ(maximised.left, -border);
  EXPECT_EQ(maximised.top, -border);
  EXPECT_EQ(maximised.right, 1920 + border);
  EXPECT_EQ(maximised.bottom, 1080 + border);
  EXPECT_EQ(rec().All().back().message, WM_MOVE);
  EXPECT_EQ(rec().Count("w", WM_SIZE), 1);
  for (const auto& s : rec().All()) {
    if (s.message == WM_SIZE) {
      EXPECT_EQ(s.wParam, SIZE_MAXIMIZED);
    }
  }
  ShowWindow(w, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(w));
  GetClientRect(w, &client);
  // A minimised window has an empty client area, while its placement keeps the normal rectangle.
  EXPECT_EQ(client.right, 0);
  WINDOWPLACEMENT wp{};
  wp.length = sizeof(wp);
  GetWindowPlacement(w, &wp);
  EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMINIMIZED));
  EXPECT_EQ(wp.rcNormalPosition.left, 100);
  // The right edge is a coordinate, not a width: left 100 plus width 300. Neither maximising nor
  // minimising has overwritten it, which is what SW_RESTORE relies on.
  EXPECT_EQ(wp.rcNormalPosition.right, 400);
  ShowWindow(w, SW_RESTORE);
  RECT r;
  GetWindowRect(w, &r);
  // Restoring brings back the normal rectangle, although the window was maximised before it was
  // minimised.
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.right, 400);
  EXPECT_FALSE(IsIconic(w));
  // The system command reaches the same states.
  SendMessageW(w, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  EXPECT_TRUE(IsZoomed(w));
}

TEST_F(WindowState, ShowWindowReportsThePreviousVisibility) {
  HWND w = Make("w", WS_POPUP, 0, 0, 10, 10);
  rec().Clear();
  // The result tells whether the window was visible before the call, not whether the call
  // succeeded.
  EXPECT_FALSE(ShowWindow(w, SW_SHOWNA));
  EXPECT_TRUE(IsWindowVisible(w));
  EXPECT_EQ(GetActiveWindow(), nullptr);  // shown without activation
  // The window is already visible, so no second WM_SHOWWINDOW is sent, yet SW_SHOW still activates
  // it.
  EXPECT_TRUE(ShowWindow(w, SW_SHOW));
  EXPECT_EQ(rec().Count("w", WM_SHOWWINDOW), 1);
  EXPECT_EQ(GetActiveWindow(), w);
  EXPECT_TRUE(ShowWindow(w, SW_HIDE));
  EXPECT_FALSE(ShowWindow(w, SW_HIDE));
  // One message for the first showing and one for the first hiding; hiding a hidden window adds
  // none.
  EXPECT_EQ(rec().Count("w", WM_SHOWWINDOW), 2);
  // A child of a hidden window is not visible.
  HWND c = Make("c", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, w);
  // WS_VISIBLE is set on the child itself, but visibility also needs every parent above it to be
  // visible.
  EXPECT_FALSE(IsWindowVisible(c));
}

// Only a window with WS_EX_LAYERED takes layered attributes; it gives back what was set last.
TEST_F(WindowState, LayeredAttributesNeedTheLayeredStyle) {
  HWND w = Make("w", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
  BYTE alpha = 0;
  DWORD flags = 0;
  EXPECT_FALSE(SetLayeredWindowAttributes(w, 0, 100, LWA_ALPHA));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // The layered bit is added to the current extended style, so the other bits are kept.
  SetWindowLongW(w, GWL_EXSTYLE, GetWindowLongW(w, GWL_EXSTYLE) | WS_EX_LAYERED);
  // Having the style is not enough: reading fails until attributes have been set once. The null
  // argument skips the colour key.
  EXPECT_FALSE(GetLayeredWindowAttributes(w, nullptr, &alpha, &flags)) << "nothing set yet";
  ASSERT_TRUE(SetLayeredWindowAttributes(w, 0, 178, LWA_ALPHA));
  ASSERT_TRUE(SetLayeredWindowAttributes(w, 0, 140, LWA_ALPHA));
  ASSERT_TRUE(GetLayeredWindowAttributes(w, nullptr, &alpha, &flags));
  // The second call replaces the first, so 140 is read back and not 178.
  EXPECT_EQ(alpha, 140);
  EXPECT_EQ(flags, LWA_ALPHA);
}

TEST_F(WindowState, CaptureAnnouncesItsLoss) {
  HWND a = Make("a", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
  HWND b = Make("b", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
  EXPECT_EQ(SetCapture(a), nullptr);
  EXPECT_EQ(winapi::headless::Capture(), a);
  rec().Clear();
  // SetCapture returns the previous holder, and that window is the one told of the change.
  EXPECT_EQ(SetCapture(b), a);
  EXPECT_EQ(rec().Sequence({WM_CAPTURECHANGED}), (Strings{"a:WM_CAPTURECHANGED"}));
  // WM_CAPTURECHANGED names the window that gains the capture in lParam.
  EXPECT_EQ(rec().All().back().lParam, reinterpret_cast<LPARAM>(b));
  ReleaseCapture();
  EXPECT_EQ(winapi::headless::Capture(), nullptr);
  // Releasing the capture is announced to its holder just as losing it to another window is.
  EXPECT_EQ(rec().Count("b", WM_CAPTURECHANGED), 1);
  SetCapture(a);
  DestroyWindow(a);
  // Destroying the holder ends its capture, so no handle of a gone window is left behind.
  EXPECT_EQ(winapi::headless::Capture(), nullptr);
}

TEST_F(WindowState, SetParentMovesAWindowBetweenParentsAndPixels) {
  HWND one = Make("one", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND two = Make("two", WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
  HWND child = Make("child", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, one);
  // On success SetParent returns the old parent. The child then appears under two and no longer in
  // the z-order of one.
  EXPECT_EQ(SetParent(child, two), one);
  EXPECT_EQ(GetParent(child), two);
  EXPECT_EQ(winapi::headless::ZOrder(one).size(), 0u);
  HDC dc = GetDC(child);
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  RECT all{0, 0, 20, 20};
  FillRect(dc, &all, blue);
  DeleteObject(blue);
  ReleaseDC(child, dc);
  // The child keeps its place at (10, 10) in the new parent, so its 20 by 20 area covers 10 to 29
  // there and (15, 15) lies inside it.
  EXPECT_EQ(winapi::headless::PixelAt(two, 15, 15), RGB(0, 0, 255));
  EXPECT_EQ(SetParent(child, child), nullptr);  // never under itself
}

TEST_F(WindowState, CoordinatesMapBetweenWindows) {
  HWND main = Make("main", WS_POPUP | WS_VISIBLE, 100, 50, 300, 300);
  HWND child = Make("child", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 20, 100, 100, main);
  POINT p{0, 0};
  ClientToScreen(child, &p);
  EXPECT_EQ(p.x, 111);  // 100 + 10 + the 1-pixel border
  // 50 for main, 20 for the child and 1 for its border.
  EXPECT_EQ(p.y, 71);
  ScreenToClient(main, &p);
  // Relative to main, the screen position loses main's origin: 111 - 100 = 11.
  EXPECT_EQ(p.x, 11);
  POINT q{5, 5};
  MapWindowPoints(child, main, &q, 1);
  // The child's client origin lies at (11, 21) in main, so (5, 5) maps to (16, 26).
  EXPECT_EQ(q.x, 16);
  EXPECT_EQ(q.y, 26);
  RECT r;
  GetWindowRect(child, &r);
  // The window rectangle includes the border, so its left is 100 + 10 without the extra pixel, and
  // its bottom is 50 + 20 + 100.
  EXPECT_EQ(r.left, 110);
  EXPECT_EQ(r.bottom, 170);
}


// The calls that fill a caller's record refuse a handle that names no window, and a record
// that is not there, alike: they fail with the invalid-handle error and leave the caller's
// bytes as they were.
TEST_F(WindowState, CallsThatFillARecordRefuseAGoneWindowOrNoRecord) {
  // Brings calls with different record types under one signature: each lambda casts the raw
  // pointer to its own type and reduces the result to success or failure. The lambdas capture
  // nothing, so they convert to plain function pointers.
  struct Case {
    const char* call;
    bool (*fill)(HWND, void* record);
  };
  const Case cases[] = {
      {"GetWindowRect", [](HWND h, void* r) { return GetWindowRect(h, static_cast<RECT*>(r)) != FALSE; }},
      {"GetClientRect", [](HWND h, void* r) { return GetClientRect(h, static_cast<RECT*>(r)) != FALSE; }},
      {"GetWindowPlacement",
       [](HWND h, void* r) { return GetWindowPlacement(h, static_cast<WINDOWPLACEMENT*>(r)) != FALSE; }},
      {"ClientToScreen", [](HWND h, void* r) { return ClientToScreen(h, static_cast<POINT*>(r)) != FALSE; }},
      {"ScreenToClient", [](HWND h, void* r) { return ScreenToClient(h, static_cast<POINT*>(r)) != FALSE; }},
      {"GetClassNameW", [](HWND h, void* r) { return GetClassNameW(h, static_cast<LPWSTR>(r), 8) > 0; }},
      {"BeginPaint",
       [](HWND h, void* r) {
         auto* paint = static_cast<PAINTSTRUCT*>(r);
         HDC dc = BeginPaint(h, paint);
         // A successful BeginPaint must be matched by EndPaint, while a refused one leaves nothing
         // to end.
         if (dc != nullptr) EndPaint(h, paint);
         return dc != nullptr;
       }},
  };
  HWND live = Make("live", WS_POPUP | WS_VISIBLE, 10, 10, 60, 40);
  HWND gone = Make("gone", WS_POPUP | WS_VISIBLE, 10, 10, 60, 40);
  // The handle value is kept after the window is destroyed and serves as the one that names no
  // window.
  DestroyWindow(gone);
  constexpr unsigned char kUntouched = 0xA5;
  for (const Case& c : cases) {
    // One buffer serves as every record type in the table, so it takes the strictest standard
    // alignment and a size meant to hold the largest of them.
    alignas(std::max_align_t) unsigned char record[256];
    std::fill(std::begin(record), std::end(record), kUntouched);
    // Shows first that the call works on a live window with a record, so the refusals below come
    // from the handle or the null pointer.
    EXPECT_TRUE(c.fill(live, record)) << c.call << " of a live window";
    struct Refused {
      const char* what;
      HWND hwnd;
      bool withRecord;
    };
    for (const Refused& r : {Refused{"a gone window", gone, true}, Refused{"no record", live, false}}) {
      // The successful call has written into the buffer, so the pattern is laid down afresh before
      // each refusal.
      std::fill(std::begin(record), std::end(record), kUntouched);
      // Without this an error left by the previous case could satisfy the check below.
      SetLastError(0);
      EXPECT_FALSE(c.fill(r.hwnd, r.withRecord ? record : nullptr)) << c.call << ": " << r.what;
      EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE) << c.call << ": " << r.what;
      // A single byte that differs from the pattern means the refused call wrote something. With
      // no record passed, the buffer is never handed to the call, and the result and error code
      // are what that case tests.
      EXPECT_TRUE(std::all_of(std::begin(record), std::end(record), [&](unsigned char b) { return b == kUntouched; }))
          << c.call << " wrote into the caller's record for " << r.what;
    }
  }
}

}  // namespace
}  // namespace winapi_test
