// Scroll bars: the rules of range, page and position; the layout of a bar; the SCROLLBAR control
// driven by mouse and keys; the scroll-bar calls on controls and on a window's own bars.
#include "control_test_support.h"
#include "winapi/controls/scroll_model.h"

namespace winapi_test {
namespace {

namespace hl = winapi::headless;
using winapi::detail::ApplyScrollInfo;
using winapi::detail::LayOutScrollBar;
using winapi::detail::ScrollPart;
using winapi::detail::ScrollPartAt;
using winapi::detail::ScrollPosForThumb;
using winapi::detail::ScrollValues;

// A scroll message as the receiver heard it: code, thumb position, and whether lParam named the control.
struct Heard {
  int code;
  int pos;
  HWND from;
  bool operator==(const Heard&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Heard& h) { return out << "{" << h.code << ", " << h.pos << "}"; }

std::vector<Heard> ScrollsHeard(const std::string& window, UINT message) {
  std::vector<Heard> heard;
  for (const Seen& s : Recorder::Get().All()) {
    if (s.window == window && s.message == message) {
      heard.push_back({LOWORD(s.wParam), static_cast<SHORT>(HIWORD(s.wParam)), reinterpret_cast<HWND>(s.lParam)});
    }
  }
  return heard;
}

TEST(ScrollModel, InfoIsClampedToRangeAndPage) {
  struct Case {
    SCROLLINFO in;
    ScrollValues out;
  };
  const Case cases[] = {
      {{sizeof(SCROLLINFO), SIF_ALL, 0, 100, 10, 95, 0}, {0, 100, 10, 91}},      // the page's last line is the max
      {{sizeof(SCROLLINFO), SIF_ALL, 0, 100, 500, 50, 0}, {0, 100, 101, 0}},     // a page larger than the range
      {{sizeof(SCROLLINFO), SIF_ALL, 10, 20, 0, 5, 0}, {10, 20, 0, 10}},         // below the minimum
      {{sizeof(SCROLLINFO), SIF_ALL, 50, 10, 0, 30, 0}, {0, 0, 0, 0}},           // inverted range
      {{sizeof(SCROLLINFO), SIF_ALL, -2147483647, 2147483647, 0, 0, 0}, {0, 0, 0, 0}},  // too large
      {{sizeof(SCROLLINFO), SIF_POS, 99, 99, 99, 40, 0}, {0, 100, 0, 40}},       // only the position
  };
  for (const Case& c : cases) {
    ScrollValues v;
    ApplyScrollInfo(v, c.in);
    EXPECT_EQ(v.min, c.out.min) << c.in.nMin << ".." << c.in.nMax;
    EXPECT_EQ(v.max, c.out.max) << c.in.nMin << ".." << c.in.nMax;
    EXPECT_EQ(v.page, c.out.page) << c.in.nMin << ".." << c.in.nMax;
    EXPECT_EQ(v.pos, c.out.pos) << c.in.nMin << ".." << c.in.nMax;
  }
}

TEST(ScrollModel, LayoutPlacesArrowsAndAProportionalThumb) {
  const RECT bar{0, 0, 16, 216};  // a 184-pixel track between two square arrows
  ScrollValues v;                 // 0..100, no page: a square thumb
  auto l = LayOutScrollBar(bar, true, v, 0, true);
  EXPECT_EQ(l.arrow, 16);
  EXPECT_EQ(l.thumbStart, 16);
  EXPECT_EQ(l.thumbLength, 16);
  l = LayOutScrollBar(bar, true, v, 100, true);
  EXPECT_EQ(l.thumbStart + l.thumbLength, 200);
  EXPECT_EQ(ScrollPartAt(l, POINT{8, 5}), ScrollPart::LineUp);
  EXPECT_EQ(ScrollPartAt(l, POINT{8, 100}), ScrollPart::PageUp);
  EXPECT_EQ(ScrollPartAt(l, POINT{8, 190}), ScrollPart::Thumb);
  EXPECT_EQ(ScrollPartAt(l, POINT{8, 210}), ScrollPart::LineDown);
  EXPECT_EQ(ScrollPartAt(l, POINT{20, 100}), ScrollPart::None);

  v.page = 46;  // 46 of 101 lines: the thumb is 46/101 of the track
  l = LayOutScrollBar(bar, true, v, 55, true);
  EXPECT_EQ(l.thumbLength, 184 * 46 / 101);
  EXPECT_EQ(l.thumbStart + l.thumbLength, 200);  // 55 is the last position
  EXPECT_EQ(ScrollPosForThumb(l, v, 16), 0);
  EXPECT_EQ(ScrollPosForThumb(l, v, 500), 55);

  // A bar too short for two arrows shares it between them and has no thumb.
  l = LayOutScrollBar(RECT{0, 0, 40, 16}, false, v, 0, true);
  EXPECT_EQ(l.arrow, 16);
  l = LayOutScrollBar(RECT{0, 0, 20, 16}, false, v, 0, true);
  EXPECT_EQ(l.arrow, 10);
  EXPECT_EQ(l.thumbLength, 0);
}

class ScrollBar : public WinapiTest {
 protected:
  void SetUp() override {
    WinapiTest::SetUp();
    parent_ = Make("parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
    // A vertical bar 16 × 216: arrows 0-15 and 200-215, track 16-199, range 0..100, no page.
    bar_ = MakeControl(u"SCROLLBAR", u"", SBS_VERT | WS_TABSTOP, 10, 10, 16, 216, parent_, 5);
    hl::RunUntilIdle();
    rec().Clear();
  }
  void TearDown() override {
    DestroyWindow(parent_);
    WinapiTest::TearDown();
  }
  std::vector<Heard> ParentHeard() const { return ScrollsHeard("parent", WM_VSCROLL); }
  HWND parent_ = nullptr;
  HWND bar_ = nullptr;
};

TEST_F(ScrollBar, ArrowClickSendsLineThenEndToTheParent) {
  hl::Click(bar_, 8, 210);
  hl::RunUntilIdle();
  EXPECT_EQ(ParentHeard(), (std::vector<Heard>{{SB_LINEDOWN, 0, bar_}, {SB_ENDSCROLL, 0, bar_}}));
  EXPECT_EQ(GetScrollPos(bar_, SB_CTL), 0);  // the receiver moves the bar, not the click
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(GetFocus(), bar_);
}

TEST_F(ScrollBar, HeldArrowRepeatsUntilReleasedOrLeft) {
  hl::MoveMouse(bar_, 8, 5);
  hl::PressButton();
  hl::RunUntilIdle();
  hl::RunFor(190);
  EXPECT_EQ(ParentHeard().size(), 1u);  // the first pause
  hl::RunFor(100);                // then every 50 ms: at 200 and 250
  EXPECT_EQ(ParentHeard().size(), 3u);
  hl::MoveMouse(bar_, 8, 100);    // off the arrow: it pops up and pauses
  hl::RunFor(200);
  EXPECT_EQ(ParentHeard().size(), 3u);
  hl::ReleaseButton();
  hl::RunUntilIdle();
  for (std::size_t i = 0; i + 1 < ParentHeard().size(); ++i) EXPECT_EQ(ParentHeard()[i].code, SB_LINEUP);
  EXPECT_EQ(ParentHeard().back().code, SB_ENDSCROLL);
}

TEST_F(ScrollBar, PageAreasPageAndStopWhenTheThumbArrives) {
  // The receiver moves the bar as a real one does.
  rec().anyWindow[WM_VSCROLL] = [](HWND, UINT, WPARAM wParam, LPARAM lParam) -> LRESULT {
    auto bar = reinterpret_cast<HWND>(lParam);
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(bar, SB_CTL, &si);
    if (LOWORD(wParam) == SB_PAGEDOWN) SetScrollPos(bar, SB_CTL, si.nPos + static_cast<int>(si.nPage), TRUE);
    if (LOWORD(wParam) == SB_THUMBPOSITION) SetScrollPos(bar, SB_CTL, static_cast<SHORT>(HIWORD(wParam)), TRUE);
    return 0;
  };
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, 99, 20, 0, 0};
  SetScrollInfo(bar_, SB_CTL, &si, TRUE);  // a 36-pixel thumb moving over 148 pixels for 80 positions
  hl::MoveMouse(bar_, 8, 120);
  hl::PressButton();
  hl::RunFor(1000);
  hl::ReleaseButton();
  hl::RunUntilIdle();
  // 0 → 20 → 40: the thumb (pixels 90-125) then covers the mouse at 120, and paging stops.
  EXPECT_EQ(GetScrollPos(bar_, SB_CTL), 40);
  EXPECT_EQ(ParentHeard().back().code, SB_ENDSCROLL);
}

TEST_F(ScrollBar, ThumbDragTracksThenDropsItsPosition) {
  hl::MoveMouse(bar_, 8, 20);  // on the thumb (16-31), 4 pixels into it
  hl::PressButton();
  hl::RunUntilIdle();
  hl::MoveMouse(bar_, 8, 104);  // thumb start 100: (100 − 16) of 168 free pixels → 50
  hl::RunUntilIdle();
  SCROLLINFO si{sizeof si, SIF_POS | SIF_TRACKPOS, 0, 0, 0, 0, 0};
  GetScrollInfo(bar_, SB_CTL, &si);
  EXPECT_EQ(si.nTrackPos, 50);
  EXPECT_EQ(si.nPos, 0);
  hl::MoveMouse(bar_, 8, 400);  // beyond the end: the last position
  hl::RunUntilIdle();
  hl::ReleaseButton();
  hl::RunUntilIdle();
  EXPECT_EQ(ParentHeard(), (std::vector<Heard>{{SB_THUMBTRACK, 50, bar_},
                                                {SB_THUMBTRACK, 100, bar_},
                                                {SB_THUMBPOSITION, 100, bar_},
                                                {SB_ENDSCROLL, 0, bar_}}));
  si.fMask = SIF_TRACKPOS;
  GetScrollInfo(bar_, SB_CTL, &si);
  EXPECT_EQ(si.nTrackPos, 0);  // after the drop the track position is the position again
}

TEST_F(ScrollBar, KeysOfTheFocusedBar) {
  SetFocus(bar_);
  for (int key : {VK_DOWN, VK_PRIOR, VK_HOME, VK_END}) hl::PressKey(key);
  hl::RunUntilIdle();
  std::vector<int> codes;
  for (const auto& h : ParentHeard()) codes.push_back(h.code);
  EXPECT_EQ(codes, (std::vector<int>{SB_LINEDOWN, SB_ENDSCROLL, SB_PAGEUP, SB_ENDSCROLL, SB_TOP, SB_ENDSCROLL,
                                     SB_BOTTOM, SB_ENDSCROLL}));
  EXPECT_EQ(SendMessageW(bar_, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
}

TEST_F(ScrollBar, DisabledBarOrArrowIsSilent) {
  EnableScrollBar(bar_, SB_CTL, ESB_DISABLE_DOWN);
  hl::Click(bar_, 8, 210);
  hl::AdvanceClock(600);
  hl::Click(bar_, 8, 5);
  hl::RunUntilIdle();
  EXPECT_EQ(ParentHeard(), (std::vector<Heard>{{SB_LINEUP, 0, bar_}, {SB_ENDSCROLL, 0, bar_}}));
  EXPECT_FALSE(EnableScrollBar(bar_, SB_CTL, ESB_DISABLE_DOWN));  // nothing changed
  rec().Clear();
  EnableWindow(bar_, FALSE);
  hl::Click(bar_, 8, 5);
  hl::RunUntilIdle();
  EXPECT_TRUE(ParentHeard().empty());
}

TEST_F(ScrollBar, TrackingCutShortByTheWindowGoingAwayLeavesNothingBehind) {
  HWND w = Make("w", WS_POPUP | WS_VISIBLE | WS_VSCROLL, 0, 0, 100, 100);
  hl::MoveMouseTo(POINT{90, 5});
  hl::PressButton();
  hl::RunUntilIdle();
  EXPECT_EQ(GetCapture(), w);
  DestroyWindow(w);
  hl::ReleaseButton();
  hl::RunUntilIdle();
  rec().Clear();
  hl::Click(bar_, 8, 210);  // the next press is tracked as usual
  hl::RunUntilIdle();
  EXPECT_EQ(ParentHeard(), (std::vector<Heard>{{SB_LINEDOWN, 0, bar_}, {SB_ENDSCROLL, 0, bar_}}));
  // The class is found whatever the case of its name.
  HWND lower = MakeControl(u"scrollbar", u"", SBS_HORZ, 0, 0, 50, 16, parent_, 6);
  EXPECT_EQ(SetScrollPos(lower, SB_CTL, 20, FALSE), 0);
  EXPECT_EQ(GetScrollPos(lower, SB_CTL), 20);
}

TEST_F(ScrollBar, ControlCallsAndMessagesAgree) {
  EXPECT_EQ(SetScrollRange(bar_, SB_CTL, 10, 50, TRUE), TRUE);
  EXPECT_EQ(SetScrollPos(bar_, SB_CTL, 30, TRUE), 10);  // the previous position
  EXPECT_EQ(SetScrollPos(bar_, SB_CTL, 90, TRUE), 30);
  EXPECT_EQ(SendMessageW(bar_, SBM_GETPOS, 0, 0), 50);
  int min = -1, max = -1;
  SendMessageW(bar_, SBM_GETRANGE, reinterpret_cast<WPARAM>(&min), reinterpret_cast<LPARAM>(&max));
  EXPECT_EQ(min, 10);
  EXPECT_EQ(max, 50);
  SCROLLINFO si{sizeof si, SIF_PAGE, 0, 0, 11, 0, 0};
  EXPECT_EQ(SetScrollInfo(bar_, SB_CTL, &si, TRUE), 40);  // the page pulls the position back
  GetScrollRange(bar_, SB_CTL, &min, &max);
  EXPECT_EQ(max, 50);
  // SIF_DISABLENOSCROLL disables a bar with nothing to scroll and enables it again.
  si = SCROLLINFO{sizeof si, SIF_RANGE | SIF_DISABLENOSCROLL, 0, 5, 0, 0, 0};
  SetScrollInfo(bar_, SB_CTL, &si, TRUE);
  EXPECT_FALSE(EnableScrollBar(bar_, SB_CTL, ESB_DISABLE_BOTH));
  si.nMax = 100;
  SetScrollInfo(bar_, SB_CTL, &si, TRUE);
  EXPECT_TRUE(EnableScrollBar(bar_, SB_CTL, ESB_DISABLE_BOTH));
  // Not a scroll bar: nothing to read.
  EXPECT_FALSE(GetScrollInfo(parent_, SB_CTL, &si));
  EXPECT_EQ(GetScrollPos(parent_, SB_CTL), 0);
}

TEST_F(ScrollBar, ThumbIsDrawnWhereThePositionIs) {
  hl::RunUntilIdle();
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  auto thumbAt = [&](int y) { return hl::PixelAt(bar_, 8, y) == face && hl::PixelAt(bar_, 8, y + 1) == face; };
  EXPECT_TRUE(thumbAt(23));
  EXPECT_FALSE(thumbAt(107));  // the checkered track
  SetScrollPos(bar_, SB_CTL, 50, TRUE);
  hl::RunUntilIdle();
  EXPECT_FALSE(thumbAt(23));
  EXPECT_TRUE(thumbAt(107));
}

TEST_F(ScrollBar, SizeGripResizesTheTopLevelWindow) {
  HWND grip = MakeControl(u"SCROLLBAR", u"", SBS_SIZEGRIP | SBS_SIZEBOXBOTTOMRIGHTALIGN, 200, 200, 100, 100, parent_, 0);
  RECT r;
  GetWindowRect(grip, &r);
  EXPECT_EQ(r.left, 300 - GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_EQ(r.bottom, 300);
  hl::MoveMouse(grip, 5, 5);
  hl::PressButton();
  hl::RunUntilIdle();  // the grip takes the capture
  hl::MoveMouse(grip, 25, 15);
  hl::ReleaseButton();
  hl::RunUntilIdle();
  GetWindowRect(parent_, &r);
  EXPECT_EQ(r.right, 320);
  EXPECT_EQ(r.bottom, 310);
}

class WindowScrollBars : public WinapiTest {};

TEST_F(WindowScrollBars, BarsKeepTheirOwnDataAndComeAndGoWithTheirRange) {
  HWND w = Make("w", WS_POPUP | WS_VISIBLE | WS_VSCROLL, 0, 0, 200, 200);
  SCROLLINFO si{sizeof si, SIF_ALL, -1, -1, 7, -1, 0};
  ASSERT_TRUE(GetScrollInfo(w, SB_VERT, &si));  // a shown bar starts at 0..100
  EXPECT_EQ(si.nMin, 0);
  EXPECT_EQ(si.nMax, 100);
  EXPECT_EQ(si.nPage, 0u);
  EXPECT_FALSE(GetScrollInfo(w, SB_HORZ, &si));  // no horizontal bar

  si = SCROLLINFO{sizeof si, SIF_ALL, 0, 199, 50, 180, 0};
  EXPECT_EQ(SetScrollInfo(w, SB_VERT, &si, TRUE), 150);
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 150);
  RECT client;
  GetClientRect(w, &client);
  EXPECT_EQ(client.right, 200 - GetSystemMetrics(SM_CXVSCROLL));

  // Nothing to scroll: the bar goes and the client area grows; with SIF_DISABLENOSCROLL it stays.
  si = SCROLLINFO{sizeof si, SIF_RANGE | SIF_PAGE, 0, 40, 50, 0, 0};
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  EXPECT_FALSE(GetWindowLongW(w, GWL_STYLE) & WS_VSCROLL);
  GetClientRect(w, &client);
  EXPECT_EQ(client.right, 200);
  si.fMask |= SIF_DISABLENOSCROLL;
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  EXPECT_TRUE(GetWindowLongW(w, GWL_STYLE) & WS_VSCROLL);
  EXPECT_FALSE(EnableScrollBar(w, SB_VERT, ESB_DISABLE_BOTH));  // already disabled

  // A range on a window without a horizontal bar gives it one.
  EXPECT_TRUE(SetScrollRange(w, SB_HORZ, 0, 300, TRUE));
  EXPECT_TRUE(GetWindowLongW(w, GWL_STYLE) & WS_HSCROLL);
  int min = -1, max = -1;
  GetScrollRange(w, SB_HORZ, &min, &max);
  EXPECT_EQ(max, 300);
  EXPECT_TRUE(ShowScrollBar(w, SB_BOTH, FALSE));
  GetClientRect(w, &client);
  EXPECT_EQ(client.bottom, 200);
}

TEST_F(WindowScrollBars, ClicksOnTheBarsScrollTheWindowItself) {
  HWND w = Make("w", WS_POPUP | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 0, 0, 216, 216);
  // The vertical bar: x 200-215, y 0-199 (arrows 0-15 and 184-199); the horizontal one below.
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_POS, 0, 168, 0, 0, 0};
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  hl::RunUntilIdle();
  rec().Clear();
  hl::MoveMouseTo(POINT{208, 190});
  hl::PressButton();
  hl::ReleaseButton();
  hl::MoveMouseTo(POINT{210, 5});
  hl::PressButton();
  hl::ReleaseButton();
  hl::RunUntilIdle();
  EXPECT_EQ(ScrollsHeard("w", WM_VSCROLL), (std::vector<Heard>{{SB_LINEDOWN, 0, nullptr},
                                                                 {SB_ENDSCROLL, 0, nullptr},
                                                                 {SB_LINEUP, 0, nullptr},
                                                                 {SB_ENDSCROLL, 0, nullptr}}));
  rec().Clear();
  // Thumb drag: thumb 16-31 at position 0; 152 free pixels for 168 positions.
  hl::AdvanceClock(600);
  hl::MoveMouseTo(POINT{208, 20});
  hl::PressButton();
  hl::MoveMouseTo(POINT{208, 20 + 76});
  hl::RunUntilIdle();
  hl::ReleaseButton();
  hl::RunUntilIdle();
  EXPECT_EQ(ScrollsHeard("w", WM_VSCROLL), (std::vector<Heard>{{SB_THUMBTRACK, 84, nullptr},
                                                                 {SB_THUMBPOSITION, 84, nullptr},
                                                                 {SB_ENDSCROLL, 0, nullptr}}));
  EXPECT_EQ(rec().Count("w", WM_LBUTTONUP), 0);  // the tracking kept the mouse to itself
  EXPECT_EQ(rec().Count("w", WM_MOUSEMOVE), 0);
  hl::MoveMouseTo(POINT{100, 208});
  hl::PressButton();
  hl::ReleaseButton();
  hl::RunUntilIdle();
  EXPECT_EQ(ScrollsHeard("w", WM_HSCROLL).front().code, SB_PAGEDOWN);
}

TEST_F(WindowScrollBars, FrameShowsTheBarsAndTheirThumb) {
  HWND w = Make("w", WS_POPUP | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 0, 0, 216, 216);
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 99, 50, 49, 0};  // the thumb covers the lower half
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  hl::RunUntilIdle();
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  auto solid = [&](int x, int y) { return hl::WindowPixelAt(w, x, y) == face && hl::WindowPixelAt(w, x, y + 1) == face; };
  EXPECT_FALSE(solid(208, 60));  // the checkered track above the thumb
  EXPECT_TRUE(solid(208, 150));  // the thumb
  EXPECT_TRUE(solid(208, 208));  // the square between the bars
  SetScrollPos(w, SB_VERT, 0, TRUE);
  hl::RunUntilIdle();
  EXPECT_TRUE(solid(208, 60));
  EXPECT_FALSE(solid(208, 150));
}

}  // namespace
}  // namespace winapi_test
