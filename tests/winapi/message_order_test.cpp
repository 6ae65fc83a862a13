// Where the layer sends WM_NCCALCSIZE and WM_PARENTNOTIFY, and in what order among the
// messages around them: tables of scenarios and the sequences a window procedure records.
// (The menu loop's messages are in menu_tracking_test.cpp.)
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/winapi/winapi_test_support.h"
#include "winapi/menu.h"

namespace winapi_test {
namespace {

using Strings = std::vector<std::string>;
namespace hl = winapi::headless;

// Drives windows through creation, sizing, clicks and destruction, and compares the messages their
// procedures received with written-out sequences. A table row holds a label for failures, an
// action and the expected strings; the loop clears the recorder, runs the action and compares what
// Trace() then returns. Rows of one table share windows and run in order, so a row may rely on
// what an earlier one made, sized or destroyed. Each fixture has its own Trace(): one picks
// messages by a filter, the other also spells out the event, child and coordinates packed into the
// parameters.
struct Scenario {
  const char* what;
  std::function<void()> act;
  Strings expected;
};

// ---- WM_NCCALCSIZE -------------------------------------------------------------------------

class ClientArea : public WinapiTest {
 protected:
  // The list is a filter: messages outside it, such as painting or showing, don't appear, so the
  // expected rows need to name only these five.
  Strings Trace() {
    return rec().Sequence({WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED});
  }
};

// RECT has no equality operator, so the four edges are compared one by one and must match exactly.
bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Rows depend on each other: the first fills in child, which the later lambdas read by reference,
// and the 70 by 60 set by "sized" is what makes the following row a call with an unchanged size.
// Reordering them changes the expected messages.
TEST_F(ClientArea, AskedBetweenNcCreateAndCreateAndOnEveryNewSizeOrFrame) {
  HWND top = Make("top", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200);
  ASSERT_NE(top, nullptr);
  HWND child = nullptr;
  const Scenario scenarios[] = {
      {"a child is made",
       [&] { child = Make("child", WS_CHILD | WS_BORDER, 5, 5, 50, 40, top, 1); },
       {"child:WM_NCCREATE", "child:WM_NCCALCSIZE", "child:WM_CREATE"}},
      {"moved only", [&] { SetWindowPos(child, nullptr, 8, 9, 0, 0, SWP_NOSIZE | SWP_NOZORDER); },
       {"child:WM_WINDOWPOSCHANGING", "child:WM_WINDOWPOSCHANGED"}},
      {"sized", [&] { SetWindowPos(child, nullptr, 0, 0, 70, 60, SWP_NOMOVE | SWP_NOZORDER); },
       {"child:WM_WINDOWPOSCHANGING", "child:WM_NCCALCSIZE", "child:WM_WINDOWPOSCHANGED"}},
      {"same size again", [&] { SetWindowPos(child, nullptr, 0, 0, 70, 60, SWP_NOMOVE | SWP_NOZORDER); },
       {"child:WM_WINDOWPOSCHANGING", "child:WM_WINDOWPOSCHANGED"}},
      {"frame changed",
       [&] { SetWindowPos(child, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED); },
       {"child:WM_WINDOWPOSCHANGING", "child:WM_NCCALCSIZE", "child:WM_WINDOWPOSCHANGED"}},
      {"a menu bar given", [&] { SetMenu(top, CreateMenu()); },
       {"top:WM_WINDOWPOSCHANGING", "top:WM_NCCALCSIZE", "top:WM_WINDOWPOSCHANGED"}},
  };
  for (const Scenario& s : scenarios) {
    // Drops the messages of the setup and of earlier rows, so that Trace() holds just those caused
    // by this action.
    rec().Clear();
    s.act();
    EXPECT_EQ(Trace(), s.expected) << s.what;
  }
}

// Whatever the procedure leaves in the rectangle is the client area: the default frame, or
// the procedure's own insets, with the old rectangles passed along when the size changes.
TEST_F(ClientArea, TheAnswerDecidesTheClientRectangle) {
  RECT created{}, oldWindow{}, oldClient{};
  bool own_answer = true;
  // Installed before the first Make because WM_NCCALCSIZE already arrives during creation; a later
  // handler would miss the rectangle checked in created.
  rec().anyWindow[WM_NCCALCSIZE] = [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (!own_answer) return DefWindowProcW(hwnd, message, wParam, lParam);
    RECT* r = reinterpret_cast<RECT*>(lParam);
    // With wParam FALSE, lParam is a single RECT; otherwise it is NCCALCSIZE_PARAMS, where rgrc[0]
    // is the proposed window rectangle, rgrc[1] the old window and rgrc[2] the old client area.
    // Both branches leave r on the rectangle that has to be rewritten as the client area.
    if (wParam != FALSE) {
      auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
      oldWindow = p->rgrc[1];
      oldClient = p->rgrc[2];
      r = &p->rgrc[0];
    } else {
      created = *r;
    }
    // For the window at {40, 30, 240, 130} the inset gives {50, 40, 230, 120}, and 5 more on top
    // gives {50, 45, 230, 120}: a client area of 180 by 75 whose origin is at 50, 45 on the
    // screen.
    InflateRect(r, -10, -10);
    r->top += 5;
    return 0;
  };
  HWND own = Make("own", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 40, 30, 200, 100);
  ASSERT_NE(own, nullptr);
  EXPECT_TRUE(Same(created, RECT{40, 30, 240, 130}));
  RECT client;
  GetClientRect(own, &client);
  EXPECT_EQ(client.right, 180);
  EXPECT_EQ(client.bottom, 75);
  POINT origin{0, 0};
  ClientToScreen(own, &origin);
  EXPECT_EQ(origin.x, 50);
  EXPECT_EQ(origin.y, 45);

  // A new size sends the message with wParam set, which fills oldWindow and oldClient. The insets
  // take 20 from the width and 25 from the height, so 300 by 150 leaves 280 by 125.
  ASSERT_TRUE(SetWindowPos(own, nullptr, 0, 0, 300, 150, SWP_NOMOVE | SWP_NOZORDER));
  EXPECT_TRUE(Same(oldWindow, RECT{40, 30, 240, 130}));
  EXPECT_TRUE(Same(oldClient, RECT{50, 45, 230, 120}));
  GetClientRect(own, &client);
  EXPECT_EQ(client.right, 280);
  EXPECT_EQ(client.bottom, 125);

  // The default answer leaves the border, caption and menu row of the style.
  own_answer = false;
  HWND plain = Make("plain", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 40, 30, 200, 100);
  // Growing a 200 by 100 client rectangle shows how much the frame adds; the same amount must be
  // missing inside a 200 by 100 window. If the frame added 6 to the width, the client would be 194
  // wide.
  RECT grown{0, 0, 200, 100};
  AdjustWindowRectEx(&grown, WS_OVERLAPPED | WS_CAPTION, FALSE, 0);
  GetClientRect(plain, &client);
  EXPECT_EQ(client.right, 200 - ((grown.right - grown.left) - 200));
  EXPECT_EQ(client.bottom, 100 - ((grown.bottom - grown.top) - 100));
}

// ---- WM_PARENTNOTIFY -----------------------------------------------------------------------

class ParentNotify : public WinapiTest {
 protected:
  // "window:EVENT" for each WM_PARENTNOTIFY, between the messages it must precede or follow.
  Strings Trace() const {
    Strings out;
    for (const Seen& s : Recorder::Get().All()) {
      if (s.message == WM_PARENTNOTIFY) {
        std::string line = s.window + ":PARENTNOTIFY:" + MessageName(LOWORD(s.wParam));
        // For creation and destruction the high word of wParam is the child's id and lParam its
        // handle; for a press lParam holds the point instead.
        if (LOWORD(s.wParam) == WM_CREATE || LOWORD(s.wParam) == WM_DESTROY) {
          line += ":" + std::to_string(HIWORD(s.wParam)) + ":" + Recorder::Get().NameOf(reinterpret_cast<HWND>(s.lParam));
        } else {
          // The cast to short keeps the sign of a coordinate: a word of 0xFFFF reads as -1, not
          // 65535.
          line += ":" + std::to_string(static_cast<short>(LOWORD(s.lParam))) + "," +
                  std::to_string(static_cast<short>(HIWORD(s.lParam)));
        }
        out.push_back(line);
      } else if (s.message == WM_CREATE || s.message == WM_DESTROY || s.message == WM_SHOWWINDOW ||
                 s.message == WM_MOUSEACTIVATE || s.message == WM_LBUTTONDOWN || s.message == WM_RBUTTONDOWN ||
                 s.message == WM_LBUTTONDBLCLK) {
        out.push_back(s.window + ":" + MessageName(s.message));
      }
    }
    return out;
  }
};

TEST_F(ParentNotify, TheParentChainHearsOfCreationDestructionAndPresses) {
  HWND top = Make("top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300);
  HWND middle = Make("middle", WS_CHILD | WS_VISIBLE, 20, 30, 200, 150, top, 5);
  HWND quiet = Make("quiet", WS_CHILD | WS_VISIBLE, 220, 30, 150, 150, top, 6, WS_EX_NOPARENTNOTIFY);
  ASSERT_NE(quiet, nullptr);
  // Delivers what creation left pending, which could otherwise arrive during the first row, after
  // its Clear().
  hl::RunUntilIdle();
  HWND leaf = nullptr, hidden = nullptr, inner = nullptr;
  const Scenario scenarios[] = {
      {"a grandchild is made: after its WM_CREATE, before it shows, each ancestor hears",
       [&] {
         leaf = Make("leaf", WS_CHILD | WS_VISIBLE, 10, 10, 50, 40, middle, 7);
         hl::RunUntilIdle();
       },
       {"leaf:WM_CREATE", "middle:PARENTNOTIFY:WM_CREATE:7:leaf", "top:PARENTNOTIFY:WM_CREATE:7:leaf",
        "leaf:WM_SHOWWINDOW"}},
      {"a grandchild under a quiet child: its parent hears, the chain stops there",
       [&] { inner = Make("inner", WS_CHILD, 0, 0, 10, 10, quiet, 8); },
       {"inner:WM_CREATE", "quiet:PARENTNOTIFY:WM_CREATE:8:inner"}},
      {"a quiet child itself tells nobody",
       [&] { hidden = Make("hidden", WS_CHILD, 0, 0, 10, 10, middle, 9, WS_EX_NOPARENTNOTIFY); },
       {"hidden:WM_CREATE"}},
      {"a left press in the grandchild: each parent in its own client coordinates, then activation",
       [&] {
         // The leaf lies at 10, 10 in middle, and middle at 20, 30 in top, so 3, 4 becomes 13, 14
         // for middle and 33, 44 for top.
         hl::Click(leaf, 3, 4);
         hl::RunUntilIdle();
       },
       {"middle:PARENTNOTIFY:WM_LBUTTONDOWN:13,14", "top:PARENTNOTIFY:WM_LBUTTONDOWN:33,44", "leaf:WM_LBUTTONDOWN"}},
      {"a second press soon after is a double click: no notice",
       [&] {
         hl::Click(leaf, 3, 4);
         hl::RunUntilIdle();
       },
       {"leaf:WM_LBUTTONDBLCLK"}},
      {"a right press",
       [&] {
         // Moves the headless clock on, so that this press lies well apart in time from the two
         // before it.
         hl::AdvanceClock(2000);
         hl::Click(leaf, 1, 1, winapi::input::Button::Right);
         hl::RunUntilIdle();
       },
       {"middle:PARENTNOTIFY:WM_RBUTTONDOWN:11,11", "top:PARENTNOTIFY:WM_RBUTTONDOWN:31,41", "leaf:WM_RBUTTONDOWN"}},
      {"a grandchild destroyed: the notices come before its WM_DESTROY",
       [&] { DestroyWindow(leaf); },
       {"middle:PARENTNOTIFY:WM_DESTROY:7:leaf", "top:PARENTNOTIFY:WM_DESTROY:7:leaf", "leaf:WM_SHOWWINDOW",
        "leaf:WM_DESTROY"}},
      {"a parent destroyed with its children: only the window destroyed tells its parent",
       [&] { DestroyWindow(middle); },
       {"top:PARENTNOTIFY:WM_DESTROY:5:middle", "middle:WM_SHOWWINDOW", "middle:WM_DESTROY", "hidden:WM_DESTROY"}},
  };
  for (const Scenario& s : scenarios) {
    rec().Clear();
    s.act();
    EXPECT_EQ(Trace(), s.expected) << s.what;
  }
}

// A press on a window that is not yet active: the parents hear before WM_MOUSEACTIVATE.
TEST_F(ParentNotify, ThePressIsToldBeforeMouseActivation) {
  HWND top = Make("top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
  HWND other = Make("other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 320, 0, 200, 200);
  HWND child = Make("child", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, top, 1);
  ASSERT_NE(other, nullptr);
  hl::RunUntilIdle();
  // The test needs top to be inactive; with top already active the click would not exercise the
  // activation being ordered here.
  ASSERT_NE(GetActiveWindow(), top);
  rec().Clear();
  // The child sits at 0, 0 of top's client area, so the notice carries the same 2, 2.
  // WM_MOUSEACTIVATE reaches top as well because the default procedure of a child passes it to the
  // parent.
  hl::Click(child, 2, 2);
  hl::RunUntilIdle();
  EXPECT_EQ(Trace(), (Strings{"top:PARENTNOTIFY:WM_LBUTTONDOWN:2,2", "child:WM_MOUSEACTIVATE", "top:WM_MOUSEACTIVATE",
                              "child:WM_LBUTTONDOWN"}));
}

}  // namespace
}  // namespace winapi_test
