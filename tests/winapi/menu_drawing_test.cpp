// Menus on the screen: the bar's selected item while the menu loop runs, and open popups with
// their check marks, radio bullets, accelerators, submenu arrows, grayed, default and
// owner-drawn items. Pixels are read while the menu is open, from a message the owner posts
// to itself when it hears WM_MENUSELECT.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/winapi/winapi_test_support.h"
#include "winapi/gdi.h"
#include "winapi/menu.h"
#include "winapi/owner_draw.h"

namespace winapi_test {
namespace {

using winapi::headless::PressKey;
using winapi::headless::WindowPixelAt;

// Posted rather than sent, so the probe runs after the handler that asked for it has returned.
constexpr UINT kProbe = WM_APP + 1;
constexpr ULONG_PTR kOwnerData = 77;
constexpr COLORREF kOwnerInk = RGB(255, 0, 0);

// Item positions in the File menu.
enum FileItem { kOpen, kSave, kSeparator, kRecent, kCut, kPoints, kPlain, kBold, kOwner };

// Gives every test the same frame with a File menu and a grayed Edit menu. A test sets probe_
// before it opens a menu. Each WM_MENUSELECT then leads to a probe call, also the one that reports
// the menu closed, so a probe must guard results it has already taken from being overwritten.
class MenuDrawing : public WinapiTest {
 protected:
  void SetUp() override {
    WinapiTest::SetUp();
    bar_ = CreateMenu();
    file_ = CreatePopupMenu();
    recent_ = CreatePopupMenu();
    AppendMenuW(recent_, MF_STRING, 200, u"&1 one.qfnt");
    // The order of these calls has to match FileItem, whose values are used as positions in this
    // menu.
    AppendMenuW(file_, MF_STRING, 100, u"&Open\tCtrl+O");
    AppendMenuW(file_, MF_STRING | MF_CHECKED, 101, u"&Save");
    AppendMenuW(file_, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(file_, MF_POPUP, reinterpret_cast<UINT_PTR>(recent_), u"&Recent");
    AppendMenuW(file_, MF_STRING | MF_GRAYED, 102, u"Cu&t");
    AppendMenuW(file_, MF_STRING, 103, u"&Points");
    // Two items with the same text, so that the default item's bold type is the only reason for
    // their ink to differ.
    AppendMenuW(file_, MF_STRING, 104, u"Same");
    AppendMenuW(file_, MF_STRING, 105, u"Same");
    // For an owner-drawn item the last argument is not text but a value handed back in itemData
    // when the item is measured and drawn.
    AppendMenuW(file_, MF_OWNERDRAW, 106, reinterpret_cast<LPCWSTR>(kOwnerData));
    // A group of one: first, last and checked item are all 103, which gives Points a bullet
    // instead of a check mark.
    CheckMenuRadioItem(file_, 103, 103, 103, MF_BYCOMMAND);
    // TRUE means by position, so kBold (7) picks the second "Same", whose command id is 105.
    SetMenuDefaultItem(file_, kBold, TRUE);
    AppendMenuW(bar_, MF_POPUP, reinterpret_cast<UINT_PTR>(file_), u"&File");
    AppendMenuW(bar_, MF_POPUP | MF_GRAYED, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), u"&Edit");
    frame_ = Make("frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 400, 300);
    ASSERT_TRUE(SetMenu(frame_, bar_));
    rec().handlers[{frame_, WM_MENUSELECT}] = [](HWND h, UINT, WPARAM, LPARAM) {
      PostMessageW(h, kProbe, 0, 0);
      return 0;
    };
    rec().handlers[{frame_, kProbe}] = [this](HWND, UINT, WPARAM, LPARAM) {
      // Not every test sets a probe, and calling an empty std::function throws.
      if (probe_) probe_();
      return 0;
    };
    rec().handlers[{frame_, WM_MEASUREITEM}] = [](HWND, UINT, WPARAM, LPARAM l) {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
      if (mis->CtlType == ODT_MENU && mis->itemData == kOwnerData) {
        mis->itemWidth = 60;
        mis->itemHeight = 25;
      }
      return TRUE;
    };
    rec().handlers[{frame_, WM_DRAWITEM}] = [this](HWND, UINT, WPARAM, LPARAM l) {
      const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
      // Copied, because the tests look at the entries after the menu has closed. The hDC in a copy
      // is of no use by then.
      drawn_.push_back(*dis);
      HBRUSH red = CreateSolidBrush(kOwnerInk);
      // Fills the whole rectangle, so a test can expect exactly width times height red pixels.
      FillRect(dis->hDC, &dis->rcItem, red);
      DeleteObject(red);
      return TRUE;
    };
    winapi::headless::RunUntilIdle();
  }

  // The open popup menu window on top of the screen, or null.
  static HWND OpenPopup() {
    for (HWND h : winapi::headless::ZOrder(nullptr)) {
      char16_t name[16] = {};
      GetClassNameW(h, name, 16);
      // "#32768" is the system's window class for popup menus. A longer class name is cut to 15
      // characters in the buffer and still cannot match.
      if (std::u16string(name) == u"#32768" && IsWindowVisible(h)) return h;
    }
    return nullptr;
  }
  // An item's rectangle in the coordinates of the window `in` (whole-window pixels).
  RECT ItemRect(HMENU menu, int item, HWND in) {
    // GetMenuItemRect answers in screen coordinates. With the window's left edge at 20, an item at
    // 25 becomes 5, counted from the corner of the window's frame as WindowPixelAt expects.
    RECT r{}, wr{};
    GetMenuItemRect(frame_, menu, static_cast<UINT>(item), &r);
    GetWindowRect(in, &wr);
    return RECT{r.left - wr.left, r.top - wr.top, r.right - wr.left, r.bottom - wr.top};
  }
  // The right and bottom edges are excluded, so an empty rectangle counts 0.
  static int Count(HWND hwnd, const RECT& r, const std::function<bool(COLORREF)>& match) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) n += match(WindowPixelAt(hwnd, x, y)) ? 1 : 0;
    }
    return n;
  }
  static int CountColor(HWND hwnd, const RECT& r, COLORREF color) {
    return Count(hwnd, r, [color](COLORREF c) { return c == color; });
  }
  // Pixels near a colour (text is smoothed at its edges).
  static int Near(HWND hwnd, const RECT& r, COLORREF color) {
    return Count(hwnd, r, [color](COLORREF c) {
      // The differences of the three channels are added up. Against white, (240, 240, 240) differs
      // by 45 and counts, while (235, 235, 235) differs by 60 and does not.
      return std::abs(GetRValue(c) - GetRValue(color)) + std::abs(GetGValue(c) - GetGValue(color)) +
                 std::abs(GetBValue(c) - GetBValue(color)) <
             60;
    });
  }
  // Pixels darker than the menu colour: text and marks.
  static int Ink(HWND hwnd, const RECT& r) {
    // The limit is on the sum of the channels: (99, 99, 99) gives 297 and is ink, (100, 100, 100)
    // is not. A dark highlight would count too, so this is used on items that are not selected.
    return Count(hwnd, r, [](COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 300; });
  }

  HWND frame_ = nullptr;
  HMENU bar_ = nullptr, file_ = nullptr, recent_ = nullptr;
  // Probes capture locals of the test body by reference, so they are valid only until that body
  // returns.
  std::function<void()> probe_;
  std::vector<DRAWITEMSTRUCT> drawn_;
};

TEST_F(MenuDrawing, BarItemIsHighlightedWhileTheMenuLoopRuns) {
  // -1 means not measured yet. If the probe never runs, the checks below fail instead of passing
  // on a zero.
  int highlighted = -1, plain = -1, barInk = -1;
  probe_ = [&] {
    // Only the first call with no popup open measures. The selection message sent as the menu
    // closes leads to another call, which would otherwise replace the result with the plain bar.
    if (OpenPopup() != nullptr || highlighted >= 0) return;
    highlighted = CountColor(frame_, ItemRect(bar_, 0, frame_), GetSysColor(COLOR_HIGHLIGHT));
    barInk = Near(frame_, ItemRect(bar_, 0, frame_), GetSysColor(COLOR_HIGHLIGHTTEXT));
  };
  const RECT file = ItemRect(bar_, 0, frame_);
  plain = CountColor(frame_, file, GetSysColor(COLOR_HIGHLIGHT));
  PressKey(VK_MENU);  // the bar with File selected, nothing open
  PressKey(VK_ESCAPE);
  winapi::headless::RunUntilIdle();
  const int area = (file.right - file.left) * (file.bottom - file.top);
  EXPECT_EQ(plain, 0);
  // The title covers part of the item, so more than half of its area is asked for, not all of it.
  EXPECT_GT(highlighted, area / 2);
  EXPECT_GT(barInk, 10) << "the title is drawn in the highlight's text colour";
  // Closed again: the row is back to the menu colour, the title in the menu text colour.
  EXPECT_EQ(CountColor(frame_, file, GetSysColor(COLOR_HIGHLIGHT)), 0);
  EXPECT_GT(CountColor(frame_, file, GetSysColor(COLOR_MENU)), area / 2);
}

TEST_F(MenuDrawing, BarShowsGrayedItemsAndUnderlinedMnemonics) {
  const RECT edit = ItemRect(bar_, 1, frame_);
  EXPECT_GT(CountColor(frame_, edit, GetSysColor(COLOR_GRAYTEXT)), 5);
  EXPECT_EQ(CountColor(frame_, edit, GetSysColor(COLOR_MENUTEXT)), 0);
  // The same title with and without its '&': the mark adds an underline.
  ModifyMenuW(bar_, 1, MF_BYPOSITION | MF_STRING, 300, u"&File");
  // A changed bar is not drawn again by itself, so this has to come before its pixels are read.
  DrawMenuBar(frame_);
  // The rectangle is asked for again after each change, because the item was replaced. The new one
  // is not grayed, so its title is dark enough to count as ink.
  const int marked = Ink(frame_, ItemRect(bar_, 1, frame_));
  ModifyMenuW(bar_, 1, MF_BYPOSITION | MF_STRING, 300, u"File");
  DrawMenuBar(frame_);
  const int unmarked = Ink(frame_, ItemRect(bar_, 1, frame_));
  EXPECT_GT(marked, unmarked + 2);
}

TEST_F(MenuDrawing, PopupShowsItsItemsInColumns) {
  // Everything is measured in the probe and checked later, because the popup no longer exists once
  // the keys have been handled.
  struct Seen {
    HWND popup = nullptr;
    RECT items[kOwner + 1]{};
    int selectedHighlight = 0, checkInk = 0, uncheckedInk = 0, radioInk = 0, arrowInk = 0, plainArrowInk = 0;
    int grayText = 0, grayBlack = 0, plainInk = 0, boldInk = 0, acceleratorInk = 0, gapInk = 0, ownerRed = 0;
  } seen;
  probe_ = [&] {
    const HWND popup = OpenPopup();
    // The first call comes with only the bar selected and finds no popup. The first call that
    // finds one measures, and later ones leave its results alone.
    if (popup == nullptr || seen.popup != nullptr) return;
    seen.popup = popup;
    for (int i = 0; i <= kOwner; ++i) seen.items[i] = ItemRect(file_, i, popup);
    // Cuts a vertical strip out of an item. Offsets from 0 up count from its left edge, negative
    // ones from its right edge. For an item from 3 to 153, (0, 18) gives 3 to 21 and (-16, -1)
    // gives 137 to 152.
    auto column = [&](int item, int from, int to) {
      const RECT r = seen.items[item];
      return RECT{from >= 0 ? r.left + from : r.right + from, r.top, to >= 0 ? r.left + to : r.right + to, r.bottom};
    };
    const RECT& open = seen.items[kOpen];
    seen.selectedHighlight = CountColor(popup, open, GetSysColor(COLOR_HIGHLIGHT));
    seen.checkInk = Ink(popup, column(kSave, 0, 18));
    // Cut has no mark, so its strip shows that the ink found beside Save and Points comes from
    // their marks.
    seen.uncheckedInk = Ink(popup, column(kCut, 0, 18));
    seen.radioInk = Ink(popup, column(kPoints, 0, 18));
    seen.arrowInk = Ink(popup, column(kRecent, -16, -1));
    seen.plainArrowInk = Ink(popup, column(kSave, -16, -1));
    seen.grayText = Near(popup, seen.items[kCut], GetSysColor(COLOR_GRAYTEXT));
    seen.grayBlack = CountColor(popup, seen.items[kCut], GetSysColor(COLOR_MENUTEXT));
    seen.plainInk = Ink(popup, seen.items[kPlain]);
    seen.boldInk = Ink(popup, seen.items[kBold]);
    // "Ctrl+O" sits right-aligned before the arrow column; between it and "Open" nothing.
    seen.acceleratorInk = Near(popup, column(kOpen, -16 - 30, -16), GetSysColor(COLOR_HIGHLIGHTTEXT));
    seen.gapInk = Near(popup, column(kOpen, 18 + 40, -16 - 45), GetSysColor(COLOR_HIGHLIGHTTEXT));
    seen.ownerRed = CountColor(popup, seen.items[kOwner], kOwnerInk);
    // The picture is for a person to look at; no check reads it.
    winapi::headless::SaveWindowPng(popup, ::testing::TempDir() + "menu_popup.png");
  };
  PressKey(VK_MENU);
  PressKey(VK_DOWN);  // File opens with Open selected
  // The first Escape closes the popup and goes back to the bar, the second leaves the bar.
  PressKey(VK_ESCAPE);
  PressKey(VK_ESCAPE);
  winapi::headless::RunUntilIdle();
  // Without a popup all rectangles would still be zero, so the test stops here.
  ASSERT_NE(seen.popup, nullptr);
  const RECT& open = seen.items[kOpen];
  EXPECT_GT(seen.selectedHighlight, (open.right - open.left) * (open.bottom - open.top) / 2);
  EXPECT_GT(seen.checkInk, 4);
  EXPECT_EQ(seen.uncheckedInk, 0);
  EXPECT_GT(seen.radioInk, 4);
  EXPECT_GT(seen.arrowInk, 4);
  EXPECT_EQ(seen.plainArrowInk, 0);
  EXPECT_GT(seen.grayText, 5);
  EXPECT_EQ(seen.grayBlack, 0);
  EXPECT_GT(seen.boldInk, seen.plainInk) << "the default item is bold";
  EXPECT_GT(seen.acceleratorInk, 5);
  EXPECT_EQ(seen.gapInk, 0);
  EXPECT_EQ(seen.items[kSeparator].bottom - seen.items[kSeparator].top, GetSystemMetrics(SM_CYMENU) / 2);
  // The owner-drawn item has the size its owner measured and the owner's pixels.
  EXPECT_EQ(seen.items[kOwner].bottom - seen.items[kOwner].top, 25);
  // The actual width is used, since the row may be wider than the 60 its owner asked for.
  EXPECT_EQ(seen.ownerRed, (seen.items[kOwner].right - seen.items[kOwner].left) * 25);
  ASSERT_FALSE(drawn_.empty());
  EXPECT_EQ(drawn_.back().CtlType, ODT_MENU);
  EXPECT_EQ(drawn_.back().itemID, 106u);
  EXPECT_EQ(drawn_.back().itemData, kOwnerData);
  // Open holds the selection in this test, so the owner-drawn item must not be reported as
  // selected.
  EXPECT_EQ(drawn_.back().itemState & ODS_SELECTED, 0u);
  // Closed: the popup window is gone.
  EXPECT_EQ(OpenPopup(), nullptr);
}

TEST_F(MenuDrawing, OwnerDrawnItemHearsItsSelectionAndState) {
  CheckMenuItem(file_, 106, MF_BYCOMMAND | MF_CHECKED);
  EnableMenuItem(file_, 106, MF_BYCOMMAND | MF_GRAYED);
  PressKey(VK_MENU);
  PressKey(VK_DOWN);
  PressKey(VK_UP);  // from Open up wraps to the owner-drawn item at the end
  PressKey(VK_ESCAPE);
  PressKey(VK_ESCAPE);
  winapi::headless::RunUntilIdle();
  // At least two, because the item is drawn once as the popup opens and again when the selection
  // reaches it.
  ASSERT_GE(drawn_.size(), 2u);
  // The whole state is compared, so an extra flag fails as well as a missing one.
  EXPECT_EQ(drawn_.front().itemState, static_cast<UINT>(ODS_CHECKED | ODS_GRAYED));
  EXPECT_EQ(drawn_.back().itemState, static_cast<UINT>(ODS_SELECTED | ODS_CHECKED | ODS_GRAYED));
  // For a menu item hwndItem holds the menu's handle, not a window's.
  EXPECT_EQ(reinterpret_cast<HMENU>(drawn_.back().hwndItem), file_);
}

TEST_F(MenuDrawing, MouseOverAnItemOpensItsSubmenuBesideIt) {
  std::vector<HWND> popups;
  RECT recentItem{}, submenuWindow{};
  bool moved = false;
  // Drives the test in steps. The first popup seen is File, and the mouse is moved to the middle
  // of Recent. That selection causes another probe, which finds the submenu on top and records its
  // place.
  probe_ = [&] {
    const HWND top = OpenPopup();
    if (top == nullptr) return;
    if (std::find(popups.begin(), popups.end(), top) == popups.end()) popups.push_back(top);
    // The flag is set only once the item's rectangle is known, so the mouse moves a single time
    // and a failed query is tried again on the next call.
    if (popups.size() == 1 && !moved && GetMenuItemRect(frame_, file_, kRecent, &recentItem)) {
      moved = true;
      winapi::headless::MoveMouseTo(POINT{(recentItem.left + recentItem.right) / 2, (recentItem.top + recentItem.bottom) / 2});
    }
    if (popups.size() == 2 && submenuWindow.right == 0) GetWindowRect(top, &submenuWindow);
  };
  PressKey(VK_MENU);
  PressKey(VK_DOWN);
  winapi::headless::RunUntilIdle();  // the menu closes when nothing more comes
  ASSERT_EQ(popups.size(), 2u);
  EXPECT_EQ(submenuWindow.left, recentItem.right);
  // The submenu starts one frame width above the item that opened it. With a frame of 3 and the
  // item at 100, its window starts at 97.
  EXPECT_EQ(submenuWindow.top + GetSystemMetrics(SM_CXDLGFRAME), recentItem.top);
  EXPECT_EQ(OpenPopup(), nullptr);
  // The owner heard each selection: the bar's File, Open, then Recent (a popup: its position),
  // and at the end that the menu closed.
  std::vector<std::pair<WPARAM, LPARAM>> selects;
  for (const Seen& s : rec().All()) {
    if (s.window == "frame" && s.message == WM_MENUSELECT) selects.emplace_back(s.wParam, s.lParam);
  }
  using Select = std::pair<WPARAM, LPARAM>;
  const auto menu = [](HMENU m) { return reinterpret_cast<LPARAM>(m); };
  // The low word is a command id for an ordinary item (100 for Open) and a position for one with a
  // submenu (0 for File, 3 for Recent). The whole list is compared, so an extra or missing message
  // fails too.
  EXPECT_EQ(selects, (std::vector<Select>{{MAKEWPARAM(0, MF_POPUP | MF_HILITE), menu(bar_)},
                                          {MAKEWPARAM(100, 0), menu(file_)},
                                          {MAKEWPARAM(kRecent, MF_POPUP), menu(file_)},
                                          {MAKEWPARAM(0, 0xFFFF), 0}}));
}

TEST_F(MenuDrawing, TrackPopupMenuAlignsItsWindowToThePoint) {
  RECT shown{};
  // This message arrives before the popup is shown. Posting the probe lets it run once the window
  // is in place.
  rec().handlers[{frame_, WM_INITMENUPOPUP}] = [](HWND h, UINT, WPARAM, LPARAM) {
    PostMessageW(h, kProbe, 0, 0);
    return 0;
  };
  probe_ = [&] {
    if (const HWND popup = OpenPopup()) GetWindowRect(popup, &shown);
  };
  // The call returns only after the menu has closed, so shown is filled in by then. With
  // TPM_RETURNCMD the result is the chosen command, and 0 means nothing was chosen.
  EXPECT_EQ(TrackPopupMenu(recent_, TPM_RIGHTALIGN | TPM_BOTTOMALIGN | TPM_RETURNCMD, 300, 250, 0, frame_, nullptr), 0);
  // Right and bottom alignment make the given point the window's lower right corner.
  EXPECT_EQ(shown.right, 300);
  EXPECT_EQ(shown.bottom, 250);
  EXPECT_EQ(OpenPopup(), nullptr);
}

}  // namespace
}  // namespace winapi_test
