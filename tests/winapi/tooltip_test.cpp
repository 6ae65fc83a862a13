/*
 * Drives the tool tip control in a headless window layer, where the tests move the mouse and run
 * the clock themselves. The fixture builds two top-level windows and a tip, and routes mouse
 * messages of the first window to the tip through recorder handlers. When the tip needs text it
 * sends WM_NOTIFY back to that window, whose handler logs the request and points it at the current
 * answer. A test then moves the mouse, runs the time past the one-second delay, and reads the
 * tip's visibility and text. Leaving the tool before entering it again matters, because a fresh
 * hover is what starts the delay anew.
 */
#include <string>

#include "gdi_test_support.h"
#include "winapi/controls/tooltip.h"
#include "winapi/gdi.h"
#include "winapi_test_support.h"

namespace {

using winapi::headless::RunFor;
using winapi::headless::RunUntilIdle;

// Mouse moves are merged while queued: each is handled before the next.
void MoveMouse(HWND hwnd, int x, int y) {
  winapi::headless::MoveMouse(hwnd, x, y);
  RunUntilIdle();
}
using winapi_test::Canvas;
using winapi_test::ExpectGolden;
using winapi_test::WinapiTest;

// A window with a tool tip made as the framework makes one (1 s initial and reshow delays),
// its mouse messages relayed to the tip, and one callback tool over (20, 20)-(120, 70).
class ToolTips : public WinapiTest {
 protected:
  // The base SetUp must run first: it clears the recorder and registers the class that Make uses.
  // The handlers come after the windows because they are keyed by window handle.
  void SetUp() override {
    WinapiTest::SetUp();
    window = Make("window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300);
    other = Make("other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 600, 100, 200, 200);
    tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr, nullptr, nullptr);
    ASSERT_NE(tip, nullptr);
    SetWindowPos(tip, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessageW(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 1000);
    SendMessageW(tip, TTM_SETDELAYTIME, TTDT_RESHOW, 1000);
    SendMessageW(tip, TTM_ACTIVATE, TRUE, 0);
    // The callback tool is added without TTF_SUBCLASS, so the tip learns of the mouse over this
    // window through these handlers. They also replace DefWindowProcW for the three messages.
    for (UINT m : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}) {
      rec().handlers[{window, m}] = [this](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
        MSG relayed{h, msg, wp, lp, 0, {0, 0}};
        SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
        return 0;
      };
    }
    rec().handlers[{window, WM_NOTIFY}] = [this](HWND, UINT, WPARAM, LPARAM lp) -> LRESULT {
      auto* info = reinterpret_cast<NMTTDISPINFOW*>(lp);
      // Keeps the header by value, so the tests can check who asked, for which tool and with which
      // code after the message is over.
      asked.push_back(info->hdr);
      info->lpszText = const_cast<LPWSTR>(answer);
      return 0;
    };
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_TRANSPARENT;
    tool.hwnd = window;
    // This id comes back as idFrom in the tip's text request.
    tool.uId = 77;
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    tool.rect = {20, 20, 120, 70};
    ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)));
  }
  bool Shown() { return IsWindowVisible(tip) != FALSE; }
  // Builds the string from the returned length. The buffer holds at most 2047 units and a
  // terminator, so a longer tip text would be cut here.
  std::u16string Text() {
    char16_t text[2048];
    const int n = GetWindowTextW(tip, text, 2048);
    return std::u16string(text, static_cast<std::size_t>(n));
  }
  HWND window = nullptr, other = nullptr, tip = nullptr;
  std::vector<NMHDR> asked;
  const char16_t* answer = u"Left side bearing";
};

TEST_F(ToolTips, TipShowsAfterTheDelayAsksItsWindowAndGoesOnLeavingOrClicking) {
  MoveMouse(window, 30, 30);
  // 900 ms stays short of the 1000 ms initial delay; the next 200 ms bring the total to 1100 and
  // past it.
  RunFor(900);
  EXPECT_FALSE(Shown());
  RunFor(200);
  ASSERT_TRUE(Shown());
  EXPECT_EQ(Text(), u"Left side bearing");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].hwndFrom, tip);
  EXPECT_EQ(asked[0].idFrom, 77u);
  EXPECT_EQ(asked[0].code, TTN_GETDISPINFOW);
  EXPECT_NE(GetActiveWindow(), tip) << "the tip never takes activation";
  RECT r;
  GetWindowRect(tip, &r);
  POINT cursor;
  GetCursorPos(&cursor);
  EXPECT_GT(r.top, cursor.y) << "shown below the mouse";
  EXPECT_LE(r.left, cursor.x + 1);

  MoveMouse(window, 200, 200);  // off the tool, still in its window
  EXPECT_FALSE(Shown());

  MoveMouse(window, 40, 40);
  RunFor(1100);
  ASSERT_TRUE(Shown());
  winapi::headless::PressButton();
  RunUntilIdle();
  EXPECT_FALSE(Shown());
  winapi::headless::ReleaseButton();
  // Moves within the same tool, so even twice the delay must not bring the tip back after the
  // click.
  MoveMouse(window, 41, 41);
  RunFor(2000);
  EXPECT_FALSE(Shown()) << "no tip again until the mouse leaves the tool";
  MoveMouse(window, 200, 200);
  MoveMouse(window, 40, 40);
  RunFor(1100);
  EXPECT_TRUE(Shown());

  // Into another window, where nothing is relayed: the watch notices.
  MoveMouse(other, 10, 10);
  RunFor(150);
  EXPECT_FALSE(Shown());

  // The tip goes by itself after the auto-pop time; no text, no tip; inactive, no tip.
  MoveMouse(window, 40, 40);
  RunFor(1100);
  ASSERT_TRUE(Shown());
  // SetUp leaves the auto-pop time at the control's default, which this wait must outlast.
  RunFor(5100);
  EXPECT_FALSE(Shown());
  // The mouse still rests on the tool after the tip has timed out, so it has to leave before a new
  // hover can begin.
  MoveMouse(window, 200, 200);
  answer = u"";
  MoveMouse(window, 40, 40);
  RunFor(1500);
  EXPECT_FALSE(Shown());
  // With text available again, a missing tip can be put down to TTM_ACTIVATE with FALSE.
  answer = u"Again";
  SendMessageW(tip, TTM_ACTIVATE, FALSE, 0);
  MoveMouse(window, 200, 200);
  MoveMouse(window, 40, 40);
  RunFor(1500);
  EXPECT_FALSE(Shown());
}

TEST_F(ToolTips, PictureOfTheTipShownAfterTheHoverDelay) {
  MoveMouse(window, 30, 30);
  RunFor(1100);
  ASSERT_TRUE(Shown());
  RECT r;
  GetClientRect(tip, &r);
  ASSERT_GT(r.right, 0);
  Canvas canvas(r.right, r.bottom);
  // Copies the tip's client area pixel by pixel into a canvas of the same size, which is what the
  // golden comparison takes.
  for (int y = 0; y < r.bottom; ++y) {
    for (int x = 0; x < r.right; ++x) SetPixel(canvas.dc(), x, y, winapi::headless::PixelAt(tip, x, y));
  }
  ExpectGolden(canvas, "tool_tip_after_hover");
}

TEST_F(ToolTips, ToolsOfTheirOwnTextListenToTheirWindowAndChangeOrGo) {
  // The button starts at (200, 100), outside the callback tool's rectangle, so the two tools do
  // not overlap.
  HWND button = Make("button", WS_CHILD | WS_VISIBLE, 200, 100, 80, 30, window, 5);
  const LONG_PTR proc = GetWindowLongPtrW(button, GWLP_WNDPROC);
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  // With TTF_IDISHWND the uId is a window handle, here the button's. TTF_SUBCLASS makes the
  // control hook that window's procedure, so no relaying handler is needed; the procedure saved
  // above is compared after the tool is deleted.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = window;
  tool.uId = reinterpret_cast<UINT_PTR>(button);
  std::u16string text = u"Kern & space";
  tool.lpszText = text.data();
  ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)));
  text[0] = u'X';  // the control keeps its own copy
  EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 2);

  MoveMouse(button, 5, 5);
  RunFor(1100);
  ASSERT_TRUE(Shown());
  EXPECT_EQ(Text(), u"Kern & space");
  // The tool carries its own text, so no WM_NOTIFY request reaches the window.
  EXPECT_TRUE(asked.empty());

  std::u16string changed = u"Kerning";
  tool.lpszText = changed.data();
  SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  EXPECT_TRUE(Shown());
  EXPECT_EQ(Text(), u"Kerning");

  SendMessageW(tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  EXPECT_FALSE(Shown());
  EXPECT_EQ(GetWindowLongPtrW(button, GWLP_WNDPROC), proc) << "the window's procedure is given back";
  EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
  MoveMouse(button, 6, 6);
  RunFor(1500);
  EXPECT_FALSE(Shown());
}

TEST_F(ToolTips, AnswersAreReadWithinTheirBounds) {
  struct Case {
    const char* what;
    std::size_t length;  // of the answer, which is unterminated when it fills szText
    bool inBuffer;
    std::size_t shown;
  };
  std::u16string longText(5000, u'w');
  // The first case offers 5000 units and expects the text cut to the control's limit. The second
  // fills all 80 units of szText without a terminator and expects 79, one unit being given up for
  // the terminator.
  for (const Case& c : {Case{"pointer to a long text", 5000, false, winapi::detail::kToolTipTextLimit},
                        Case{"szText filled to the brim", 80, true, 79}}) {
    // Replaces the handler from SetUp, since the map holds one handler for a window and message.
    rec().handlers[{window, WM_NOTIFY}] = [&](HWND, UINT, WPARAM, LPARAM lp) -> LRESULT {
      auto* info = reinterpret_cast<NMTTDISPINFOW*>(lp);
      if (c.inBuffer) std::fill(std::begin(info->szText), std::end(info->szText), u'b');
      else info->lpszText = longText.data();
      return 0;
    };
    // The previous case leaves the mouse on the tool, so it moves off first and the next answer is
    // asked for in a new hover.
    MoveMouse(window, 200, 200);
    MoveMouse(window, 30, 30);
    RunFor(1100);
    ASSERT_TRUE(Shown()) << c.what;
    EXPECT_EQ(Text().size(), c.shown) << c.what;
  }
}

}  // namespace
