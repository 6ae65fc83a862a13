// MDI: a frame with a client and three document windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/winapi/winapi_test_support.h"
#include "winapi/controls/listbox.h"
#include "winapi/controls/scrollbar.h"
#include "winapi/mdi.h"

namespace winapi_test {
namespace {

HWND gClient = nullptr;
std::vector<std::pair<HWND, HWND>> gActivations;  // (deactivated, activated) heard by children
int gFramePaints = 0;  // WM_NCPAINT heard by the frame
std::vector<HWND> gDocumentPaints;  // the documents that heard WM_PAINT

LRESULT CALLBACK FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCPAINT) ++gFramePaints;
  return DefFrameProcW(hwnd, gClient, message, wParam, lParam);
}

LRESULT CALLBACK DocumentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) gDocumentPaints.push_back(hwnd);
  if (message == WM_MDIACTIVATE && reinterpret_cast<HWND>(lParam) == hwnd) {
    gActivations.emplace_back(reinterpret_cast<HWND>(wParam), reinterpret_cast<HWND>(lParam));
  }
  return DefMDIChildProcW(hwnd, message, wParam, lParam);
}

class Mdi : public WinapiTest {
 protected:
  void SetUp() override {
    WinapiTest::SetUp();
    WNDCLASSW frame{};
    frame.lpfnWndProc = FrameProc;
    frame.lpszClassName = u"TestFrame";
    ASSERT_NE(RegisterClassW(&frame), 0);
    WNDCLASSW doc{};
    doc.lpfnWndProc = DocumentProc;
    doc.lpszClassName = u"TestDocument";
    ASSERT_NE(RegisterClassW(&doc), 0);
    bar_ = CreateMenu();
    windowMenu_ = CreatePopupMenu();
    AppendMenuW(windowMenu_, MF_STRING, 500, u"&Cascade");
    AppendMenuW(bar_, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), u"&File");
    AppendMenuW(bar_, MF_POPUP, reinterpret_cast<UINT_PTR>(windowMenu_), u"&Window");
    frame_ = CreateWindowExW(0, u"TestFrame", u"Quill", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr, bar_,
                             nullptr, nullptr);
    ASSERT_NE(frame_, nullptr);
    RECT area;
    GetClientRect(frame_, &area);
    CLIENTCREATESTRUCT ccs{windowMenu_, 1000};
    gClient = CreateWindowExW(0, u"MDICLIENT", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, area.right,
                              area.bottom, frame_, nullptr, nullptr, &ccs);
    ASSERT_NE(gClient, nullptr);
    gActivations.clear();
  }
  void TearDown() override {
    gClient = nullptr;
    WinapiTest::TearDown();
  }
  HWND NewDocument(const char16_t* title, DWORD style = 0) {
    MDICREATESTRUCTW mcs{u"TestDocument", title, nullptr, CW_USEDEFAULT, CW_USEDEFAULT, 300, 200, style, 0};
    return reinterpret_cast<HWND>(SendMessageW(gClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
  }
  HWND Active(BOOL* maximized = nullptr) {
    return reinterpret_cast<HWND>(SendMessageW(gClient, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(maximized)));
  }
  RECT Place(HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, gClient, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  std::u16string MenuText(HMENU menu, int position) {
    char16_t text[64];
    GetMenuStringW(menu, static_cast<UINT>(position), text, 64, MF_BYPOSITION);
    return text;
  }
  HWND frame_ = nullptr;
  HMENU bar_ = nullptr;
  HMENU windowMenu_ = nullptr;
};

TEST_F(Mdi, ChildrenActivateAndListThemselvesInTheWindowMenu) {
  HWND a = NewDocument(u"Alpha");
  HWND b = NewDocument(u"Beta");
  HWND c = NewDocument(u"Gamma");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(Active(), c);
  EXPECT_EQ(GetFocus(), c);
  EXPECT_EQ(GetDlgCtrlID(a), 1000);
  EXPECT_EQ(GetDlgCtrlID(c), 1002);
  // The window list follows a separator; the active one is checked.
  ASSERT_EQ(GetMenuItemCount(windowMenu_), 5);
  EXPECT_EQ(GetMenuState(windowMenu_, 1, MF_BYPOSITION), MF_SEPARATOR);
  EXPECT_EQ(MenuText(windowMenu_, 2), u"&1 Alpha");
  EXPECT_EQ(MenuText(windowMenu_, 4), u"&3 Gamma");
  EXPECT_EQ(GetMenuState(windowMenu_, 1002, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
  // Choosing a listed window activates it; its children hear who lost and who gained.
  gActivations.clear();
  SendMessageW(frame_, WM_COMMAND, 1000, 0);
  EXPECT_EQ(Active(), a);
  ASSERT_EQ(gActivations.size(), 1u);
  EXPECT_EQ(gActivations[0].first, c);
  EXPECT_EQ(GetMenuState(windowMenu_, 1000, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
  EXPECT_EQ(GetMenuState(windowMenu_, 1002, MF_BYCOMMAND) & MF_CHECKED, 0u);
  // Next goes down the z-order; a renamed window is renamed in the list.
  SendMessageW(gClient, WM_MDINEXT, 0, 0);
  EXPECT_EQ(Active(), c);
  SetWindowTextW(b, u"Beta 2");
  EXPECT_EQ(MenuText(windowMenu_, 3), u"&2 Beta 2");
  // Closing renumbers the rest and activates the next one.
  SendMessageW(c, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(c));
  EXPECT_NE(Active(), nullptr);
  EXPECT_EQ(GetMenuItemCount(windowMenu_), 4);
  EXPECT_EQ(GetDlgCtrlID(b), 1001);
  SendMessageW(gClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(a), 0);
  SendMessageW(gClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(b), 0);
  EXPECT_EQ(Active(), nullptr);
  EXPECT_EQ(GetMenuItemCount(windowMenu_), 1) << "no list, no separator";
}

// A press on the caption of a document behind the active one brings it in front with the
// keyboard, as a press in its client area does, and it is drawn again over the one that
// covered it.
TEST_F(Mdi, APressOnTheCaptionOfADocumentBehindActivatesIt) {
  HWND a = NewDocument(u"Alpha");
  HWND b = NewDocument(u"Beta");
  ASSERT_EQ(Active(), b);
  RECT behind, front;
  GetWindowRect(a, &behind);
  GetWindowRect(b, &front);
  ASSERT_LT(behind.top + 5, front.top) << "the cascade leaves the caption behind in view";
  winapi::headless::RunUntilIdle();
  gActivations.clear();
  gDocumentPaints.clear();
  winapi::headless::MoveMouseTo(POINT{behind.left + 40, behind.top + 5});
  winapi::headless::PressButton();
  winapi::headless::ReleaseButton();
  winapi::headless::RunUntilIdle();
  EXPECT_EQ(Active(), a);
  EXPECT_EQ(GetFocus(), a);
  EXPECT_NE(std::find(gDocumentPaints.begin(), gDocumentPaints.end(), a), gDocumentPaints.end());
  ASSERT_EQ(gActivations.size(), 1u);
  EXPECT_EQ(gActivations[0].first, b);
}

// A press in a view inside a document behind the active one (a child window that does nothing
// with the press itself) brings that document in front.
TEST_F(Mdi, APressInAViewOfADocumentBehindActivatesIt) {
  HWND a = NewDocument(u"Alpha");
  HWND b = NewDocument(u"Beta");
  RECT area;
  GetClientRect(a, &area);
  HWND view = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, 0, 0, area.right, area.bottom, a, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(view, nullptr);
  RECT behind, front;
  GetWindowRect(view, &behind);
  GetWindowRect(b, &front);
  ASSERT_LT(behind.left + 5, front.left) << "the cascade leaves the view behind in view at its left";
  gActivations.clear();
  winapi::headless::MoveMouseTo(POINT{behind.left + 5, behind.bottom - 5});
  winapi::headless::PressButton();
  winapi::headless::ReleaseButton();
  winapi::headless::RunUntilIdle();
  EXPECT_EQ(Active(), a);
  ASSERT_EQ(gActivations.size(), 1u);
  EXPECT_EQ(gActivations[0].first, b);
  DestroyWindow(view);
}

TEST_F(Mdi, MoreWindowsListsEveryDocumentAndActivatesTheOneChosen) {
  std::vector<HWND> docs;
  for (int i = 1; i <= 11; ++i) docs.push_back(NewDocument((u"Doc " + std::u16string(1, u'A' + i - 1)).c_str()));
  ASSERT_EQ(Active(), docs[10]);
  // Nine windows are listed, then "More Windows..." under the next id.
  const int items = GetMenuItemCount(windowMenu_);
  EXPECT_EQ(MenuText(windowMenu_, items - 1), u"&More Windows...");
  ASSERT_EQ(GetMenuItemID(windowMenu_, items - 1), 1009u);
  struct Case {
    const char* what;
    std::vector<int> keys;  // pressed in the dialog
    int active;             // the document active afterwards
  };
  const Case cases[] = {
      {"OK on the first", {VK_HOME, VK_RETURN}, 0},
      {"Cancel keeps the active one", {VK_END, VK_ESCAPE}, 0},
      {"down to one the menu does not list", {VK_END, VK_UP, VK_RETURN}, 9},
  };
  for (const Case& c : cases) {
    const auto activeBefore = std::find(docs.begin(), docs.end(), Active()) - docs.begin();
    std::vector<std::u16string> listed;
    LRESULT selected = -1;
    std::size_t step = 0;
    winapi::headless::SetIdleHandler([&] {
      const HWND dialog = GetActiveWindow();
      const HWND list = GetDlgItem(dialog, 100);
      if (step == 0) {
        const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
          char16_t text[64] = {};
          SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
          listed.push_back(text);
        }
        selected = SendMessageW(list, LB_GETCURSEL, 0, 0);
      }
      if (step >= c.keys.size()) return false;
      winapi::headless::PressKey(c.keys[step++]);
      return true;
    });
    SendMessageW(frame_, WM_COMMAND, 1009, 0);
    winapi::headless::SetIdleHandler(nullptr);
    ASSERT_EQ(listed.size(), 11u) << c.what;
    EXPECT_EQ(listed[0], u"Doc A") << c.what;
    EXPECT_EQ(listed[10], u"Doc K") << c.what;
    EXPECT_EQ(selected, activeBefore) << c.what << ": the active one is selected";
    EXPECT_EQ(Active(), docs[static_cast<std::size_t>(c.active)]) << c.what;
    EXPECT_TRUE(IsWindowEnabled(frame_)) << c.what;
  }
}

TEST_F(Mdi, CascadeAndTilePositions) {
  HWND docs[3] = {NewDocument(u"One"), NewDocument(u"Two"), NewDocument(u"Three")};
  RECT area;
  GetClientRect(gClient, &area);
  const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  EXPECT_EQ(SendMessageW(gClient, WM_MDICASCADE, 0, 0), 3);
  // Back to front: the active (top) window ends last, two steps in, and in front.
  const RECT front = Place(docs[2]);
  EXPECT_EQ(front.left, 2 * step);
  EXPECT_EQ(front.top, 2 * step);
  EXPECT_EQ(front.right - front.left, std::max(area.right / 2, area.right - 2 * step));
  EXPECT_EQ(Place(docs[0]).left, 0);
  EXPECT_EQ(GetWindow(gClient, GW_CHILD), docs[2]);
  // Tiled side by side: three columns of a third each, full height.
  EXPECT_EQ(SendMessageW(gClient, WM_MDITILE, MDITILE_VERTICAL, 0), 3);
  std::vector<LONG> lefts;
  for (HWND d : docs) {
    const RECT r = Place(d);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.bottom, area.bottom);
    EXPECT_NEAR(r.right - r.left, area.right / 3, 1);
    lefts.push_back(r.left);
  }
  std::sort(lefts.begin(), lefts.end());
  EXPECT_EQ(lefts[0], 0);
  EXPECT_NEAR(lefts[1], area.right / 3, 1);
  // One above the other.
  SendMessageW(gClient, WM_MDITILE, MDITILE_HORIZONTAL, 0);
  for (HWND d : docs) {
    const RECT r = Place(d);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, area.right);
    EXPECT_NEAR(r.bottom - r.top, area.bottom / 3, 1);
  }
  // Four windows tile in two columns of two.
  HWND fourth = NewDocument(u"Four");
  SendMessageW(gClient, WM_MDITILE, MDITILE_VERTICAL, 0);
  const RECT r = Place(fourth);
  EXPECT_NEAR(r.right - r.left, area.right / 2, 1);
  EXPECT_NEAR(r.bottom - r.top, area.bottom / 2, 1);
}

TEST_F(Mdi, MaximiseAndRestoreWithTheBarButtons) {
  HWND a = NewDocument(u"Alpha");
  HWND b = NewDocument(u"Beta");
  const int items = GetMenuItemCount(bar_);
  SendMessageW(gClient, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(b), 0);
  BOOL maximized = FALSE;
  EXPECT_EQ(Active(&maximized), b);
  EXPECT_TRUE(maximized);
  RECT client, area;
  GetClientRect(b, &client);
  GetClientRect(gClient, &area);
  EXPECT_EQ(client.right, area.right) << "the document's client area fills the MDI client";
  EXPECT_EQ(client.bottom, area.bottom);
  // The child's system menu comes first on the bar, minimise, restore and close at the end.
  ASSERT_EQ(GetMenuItemCount(bar_), items + 4);
  EXPECT_EQ(GetSubMenu(bar_, 0), GetSystemMenu(b, FALSE));
  EXPECT_EQ(GetMenuItemID(bar_, items + 1), SC_MINIMIZE);
  EXPECT_EQ(GetMenuItemID(bar_, items + 2), SC_RESTORE);
  EXPECT_EQ(GetMenuItemID(bar_, items + 3), SC_CLOSE);
  char16_t title[64];
  GetWindowTextW(frame_, title, 64);
  EXPECT_EQ(std::u16string(title), u"Quill - [Beta]");
  // Another active document takes over the maximised state.
  SendMessageW(gClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(a), 0);
  EXPECT_TRUE(IsZoomed(a));
  EXPECT_FALSE(IsZoomed(b));
  EXPECT_EQ(GetMenuItemCount(bar_), items + 4);
  // The restore button on the bar restores it and takes the buttons away.
  SendMessageW(frame_, WM_COMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsZoomed(a));
  EXPECT_EQ(GetMenuItemCount(bar_), items);
  GetWindowTextW(frame_, title, 64);
  EXPECT_EQ(std::u16string(title), u"Quill");
  // A document made while one is maximised comes up maximised; close from the bar.
  SendMessageW(a, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  HWND c = NewDocument(u"Gamma");
  EXPECT_TRUE(IsZoomed(c));
  SendMessageW(frame_, WM_COMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsWindow(c));
  EXPECT_TRUE(IsZoomed(Active()));
  EXPECT_EQ(GetMenuItemCount(bar_), items + 4);
}

// The maximised document keeps filling the client area as the frame is made smaller or larger,
// and is told its new size.
TEST_F(Mdi, AMaximisedDocumentFollowsTheFramesSize) {
  HWND doc = NewDocument(u"Alpha");
  SendMessageW(gClient, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(doc), 0);
  ASSERT_TRUE(IsZoomed(doc));
  for (const SIZE frame : {SIZE{300, 250}, SIZE{1000, 700}, SIZE{120, 400}}) {
    SetWindowPos(frame_, nullptr, 0, 0, frame.cx, frame.cy, SWP_NOMOVE | SWP_NOZORDER);
    RECT client{}, area{};
    GetClientRect(doc, &client);
    GetClientRect(gClient, &area);
    EXPECT_EQ(client.right, area.right) << frame.cx << "x" << frame.cy;
    EXPECT_EQ(client.bottom, area.bottom) << frame.cx << "x" << frame.cy;
    const RECT place = Place(doc);
    RECT outer = area;
    AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongW(doc, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongW(doc, GWL_EXSTYLE)));
    EXPECT_EQ(place.left, outer.left);
    EXPECT_EQ(place.top, outer.top);
    EXPECT_TRUE(IsZoomed(doc));
  }
}

TEST_F(Mdi, AClientOfAnyChildStyleMakesDocumentsAsAskedAndHiddenUntilShown) {
  SetWindowLongW(gClient, GWL_STYLE, GetWindowLongW(gClient, GWL_STYLE) | MDIS_ALLCHILDSTYLES);
  HWND shown = NewDocument(u"Shown", WS_VISIBLE | WS_CAPTION);
  HWND hidden = NewDocument(u"Hidden", WS_CLIPSIBLINGS);
  ASSERT_NE(hidden, nullptr);
  EXPECT_EQ(GetWindowLongW(hidden, GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME), 0) << "no frame was added";
  EXPECT_FALSE(IsWindowVisible(hidden));
  EXPECT_TRUE(IsWindowVisible(shown));
  EXPECT_EQ(Active(), shown) << "a hidden document does not take the activation";
  RECT client;
  GetClientRect(hidden, &client);
  EXPECT_EQ(client.right, 300);
  // Shown and brought to the top, it becomes the active document.
  ShowWindow(hidden, SW_SHOW);
  BringWindowToTop(hidden);
  EXPECT_EQ(Active(), hidden);
}

TEST_F(Mdi, ScrollBarsShowOnlyWhileADocumentReachesOutsideAndScrollingMovesTheDocuments) {
  DestroyWindow(gClient);
  RECT area;
  GetClientRect(frame_, &area);
  CLIENTCREATESTRUCT ccs{windowMenu_, 1000};
  gClient = CreateWindowExW(0, u"MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, 0, 0,
                            area.right, area.bottom, frame_, nullptr, nullptr, &ccs);
  ASSERT_NE(gClient, nullptr);
  auto bars = [] { return GetWindowLongW(gClient, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL); };
  EXPECT_EQ(bars(), 0) << "nothing to scroll: no bars";
  HWND doc = NewDocument(u"Alpha");
  EXPECT_EQ(bars(), 0) << "the document fits";

  // Pushed past the right edge: only the horizontal bar, its range covering the document.
  GetClientRect(gClient, &area);
  SetWindowPos(doc, nullptr, area.right - 100, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(bars(), static_cast<LONG>(WS_HSCROLL));
  GetClientRect(gClient, &area);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(gClient, SB_HORZ, &info));
  EXPECT_EQ(info.nMin, 0);
  EXPECT_EQ(info.nMax, Place(doc).right - 1);
  EXPECT_EQ(info.nPage, static_cast<UINT>(area.right));
  EXPECT_EQ(info.nPos, 0);

  // A page to the right moves the document left until it fits; the bar goes away.
  SendMessageW(gClient, WM_HSCROLL, SB_PAGEDOWN, 0);
  GetClientRect(gClient, &area);
  EXPECT_EQ(Place(doc).right, area.right);
  EXPECT_EQ(bars(), 0);

  // Above the top: the vertical bar, scrolled back a line at a time to the start.
  SetWindowPos(doc, nullptr, 0, -50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(bars(), static_cast<LONG>(WS_VSCROLL));
  ASSERT_TRUE(GetScrollInfo(gClient, SB_VERT, &info));
  EXPECT_EQ(info.nMin, -50);
  for (int i = 0; i < 100 && bars() != 0; ++i) SendMessageW(gClient, WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(Place(doc).top, 0);

  // A maximised document fills the client: nothing scrolls even with another outside.
  HWND other = NewDocument(u"Beta");
  SetWindowPos(other, nullptr, 2000, 2000, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(bars(), static_cast<LONG>(WS_HSCROLL | WS_VSCROLL));
  SendMessageW(gClient, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(other), 0);
  EXPECT_EQ(bars(), 0);
}

// The client sets its bars again after every move of a document. A bar left as it was is not
// drawn again, and the client's frame still shows what drawing it again shows.
WNDPROC gClientProc = nullptr;
int gClientFramePaints = 0;

LRESULT CALLBACK CountingClientProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCPAINT) ++gClientFramePaints;
  return CallWindowProcW(gClientProc, hwnd, message, wParam, lParam);
}

TEST_F(Mdi, BarsLeftAsTheyWereAreNotDrawnAgain) {
  DestroyWindow(gClient);
  RECT area;
  GetClientRect(frame_, &area);
  CLIENTCREATESTRUCT ccs{windowMenu_, 1000};
  gClient = CreateWindowExW(WS_EX_CLIENTEDGE, u"MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, 0,
                            0, area.right, area.bottom, frame_, nullptr, nullptr, &ccs);
  ASSERT_NE(gClient, nullptr);
  gClientProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(gClient, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountingClientProc)));
  HWND doc = NewDocument(u"Alpha");
  winapi::headless::RunUntilIdle();
  GetClientRect(gClient, &area);
  // The client's frame and bars: its window pixels outside its client area.
  auto frame = [] {
    RECT window, client;
    GetWindowRect(gClient, &window);
    GetClientRect(gClient, &client);
    MapWindowPoints(gClient, nullptr, reinterpret_cast<POINT*>(&client), 2);
    client = RECT{client.left - window.left, client.top - window.top, client.right - window.left,
                  client.bottom - window.top};
    std::vector<COLORREF> pixels;
    for (int y = 0; y < window.bottom - window.top; ++y) {
      for (int x = 0; x < window.right - window.left; ++x) {
        const POINT p{x, y};
        if (!PtInRect(&client, p)) pixels.push_back(winapi::headless::WindowPixelAt(gClient, x, y));
      }
    }
    return pixels;
  };
  const struct Step {
    POINT at;
    bool barsChange;
  } steps[] = {
      {{10, 10}, false},                  // inside: no bars before or after
      {{40, 30}, false},
      {{area.right - 100, 0}, true},      // past the right edge: the horizontal bar shows
      {{area.right - 100, 20}, false},    // down a little: the same range
      {{area.right - 60, 20}, true},      // farther out: a longer range
      {{area.right - 60, 25}, false},
      {{0, 0}, true},                     // back inside: the bar goes
      {{5, 0}, false},
  };
  for (const Step& step : steps) {
    gClientFramePaints = 0;
    SetWindowPos(doc, nullptr, step.at.x, step.at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    winapi::headless::RunUntilIdle();
    EXPECT_EQ(gClientFramePaints > 0, step.barsChange) << step.at.x << ", " << step.at.y;
    const std::vector<COLORREF> shown = frame();
    RedrawWindow(gClient, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW | RDW_NOCHILDREN);
    EXPECT_EQ(shown, frame()) << step.at.x << ", " << step.at.y;
  }
}

// The frame's title follows the maximised document's. Setting it to the title it already has
// does not draw the caption again, and the frame still shows what drawing it again shows.
TEST_F(Mdi, TheFrameCaptionIsDrawnAgainOnlyForANewTitle) {
  HWND doc = NewDocument(u"Alpha");
  winapi::headless::RunUntilIdle();
  auto caption = [this] {
    RECT window, client;
    GetWindowRect(frame_, &window);
    GetClientRect(frame_, &client);
    MapWindowPoints(frame_, nullptr, reinterpret_cast<POINT*>(&client), 2);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < client.top - window.top; ++y) {
      for (int x = 0; x < window.right - window.left; ++x) pixels.push_back(winapi::headless::WindowPixelAt(frame_, x, y));
    }
    return pixels;
  };
  const struct Step {
    const char* what;
    std::function<void()> act;
    const char16_t* title;
    bool drawn;
  } steps[] = {
      {"the document's own title again", [&] { SetWindowTextW(doc, u"Alpha"); }, u"Quill", false},
      {"maximised", [&] { SendMessageW(gClient, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(doc), 0); },
       u"Quill - [Alpha]", true},
      {"the same title while maximised", [&] { SetWindowTextW(doc, u"Alpha"); }, u"Quill - [Alpha]", false},
      {"a new document title", [&] { SetWindowTextW(doc, u"Beta"); }, u"Quill - [Beta]", true},
      {"the frame's own title again", [&] { SetWindowTextW(frame_, u"Quill"); }, u"Quill - [Beta]", false},
      {"a new frame title", [&] { SetWindowTextW(frame_, u"Pen"); }, u"Pen - [Beta]", true},
      {"activated again", [&] { SendMessageW(gClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(doc), 0); },
       u"Pen - [Beta]", false},
  };
  for (const Step& step : steps) {
    gFramePaints = 0;
    step.act();
    winapi::headless::RunUntilIdle();
    char16_t text[64] = {};
    GetWindowTextW(frame_, text, 64);
    EXPECT_EQ(std::u16string(text), std::u16string(step.title)) << step.what;
    EXPECT_EQ(gFramePaints > 0, step.drawn) << step.what;
    const std::vector<COLORREF> shown = caption();
    RedrawWindow(frame_, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW | RDW_NOCHILDREN);
    EXPECT_EQ(shown, caption()) << step.what;
  }
}

}  // namespace
}  // namespace winapi_test
