// What windows show outside their client areas: border, caption and the menu bar.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/winapi/winapi_test_support.h"
#include "winapi/gdi.h"
#include "winapi/mdi.h"
#include "winapi/menu.h"
#include "winapi/owner_draw.h"
#include "winapi/resources.h"

namespace winapi_test {
namespace {

using winapi::headless::WindowPixelAt;

// Checks the frame, caption and menu bar by reading pixels back and comparing them with system
// colours and metrics, and by clicking on what was drawn. The fixture gives the tests a visible
// frame with a three-item bar and brings it to rest before they start. Pixels are read in window
// coordinates, whose origin is the outer corner of the frame, while menu rectangles arrive in
// screen and clicks in client coordinates; much of the arithmetic converts between these. Exact
// colours are counted with Count(), near ones with Near().
class NonClient : public WinapiTest {
 protected:
  void SetUp() override {
    WinapiTest::SetUp();
    bar_ = CreateMenu();
    // Positions matter, since the tests address the items by index: File is 0, Edit 1 and Help 2.
    // Help has no popup but the command id 900, so choosing it sends WM_COMMAND directly.
    AppendMenuW(bar_, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), u"&File");
    AppendMenuW(bar_, MF_POPUP | MF_GRAYED, reinterpret_cast<UINT_PTR>(CreatePopupMenu()),
                u"&Edit");
    AppendMenuW(bar_, MF_STRING | MF_RIGHTJUSTIFY, 900, u"&Help");
    frame_ = Make("frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400, 300);
    ASSERT_TRUE(SetMenu(frame_, bar_));
    winapi::headless::RunUntilIdle();
  }
  // The item's rectangle in window coordinates.
  RECT ItemRect(HWND hwnd, HMENU menu, int item) {
    RECT r{}, wr{};
    EXPECT_TRUE(GetMenuItemRect(hwnd, menu, static_cast<UINT>(item), &r));
    GetWindowRect(hwnd, &wr);
    // GetMenuItemRect answers in screen coordinates, so the window's corner is subtracted: with
    // the frame at 10, 10 an edge at x = 50 becomes 40.
    return RECT{r.left - wr.left, r.top - wr.top, r.right - wr.left, r.bottom - wr.top};
  }
  // How many pixels of a rectangle (window coordinates) have a colour.
  int Count(HWND hwnd, const RECT& r, COLORREF color) {
    int n = 0;
    // Right and bottom are exclusive, as in GDI rectangles, so a 40 by 20 rectangle has 800 pixels
    // and an empty one gives 0.
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) n += WindowPixelAt(hwnd, x, y) == color ? 1 : 0;
    }
    return n;
  }
  HWND frame_ = nullptr;
  HMENU bar_ = nullptr;
};

// Counts the pixels whose three channel differences add up to less than 60, so text blended with
// its background can still count. Against white, 240, 240, 240 differs by 45 and counts; 235, 235,
// 235 differs by 60 and does not.
int Near(HWND hwnd, const RECT& r, COLORREF color) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      const COLORREF c = WindowPixelAt(hwnd, x, y);
      n += std::abs(GetRValue(c) - GetRValue(color)) + std::abs(GetGValue(c) - GetGValue(color)) +
                       std::abs(GetBValue(c) - GetBValue(color)) <
                   60
               ? 1
               : 0;
    }
  }
  return n;
}

TEST_F(NonClient, CaptionShowsTitleButtonsAndActivation) {
  SetWindowTextW(frame_, u"Quillamander");
  RECT wr;
  GetWindowRect(frame_, &wr);
  const int width = wr.right - wr.left;
  const int border = GetSystemMetrics(SM_CXFRAME);
  const RECT caption{border, border, width - border, border + GetSystemMetrics(SM_CYCAPTION) - 1};
  // Starts 20 pixels in, past the icon at the caption's left end, so that the pixels counted come
  // from the title text.
  const RECT title{caption.left + 20, caption.top, caption.left + 120, caption.bottom};
  const RECT buttons{caption.right - 60, caption.top + 2, caption.right - 2, caption.bottom - 2};
  // This point lies right of the title strip and left of the buttons, where only the caption's
  // background shows. The same point is read again after the activation has moved.
  EXPECT_EQ(WindowPixelAt(frame_, caption.left + 150, caption.top + 3),
            GetSysColor(COLOR_ACTIVECAPTION));
  EXPECT_GT(Near(frame_, title, GetSysColor(COLOR_CAPTIONTEXT)), 20);
  EXPECT_GT(Count(frame_, buttons, GetSysColor(COLOR_BTNFACE)), 200)
      << "minimise, maximise and close";
  EXPECT_GT(Count(frame_, buttons, GetSysColor(COLOR_BTNTEXT)), 10) << "their pictures";
  // Another window takes the activation: the caption turns inactive.
  HWND other = Make("other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 10, 200, 200);
  // Showing the second window must have activated it; otherwise the inactive colour expected next
  // would have no cause.
  ASSERT_EQ(GetActiveWindow(), other);
  EXPECT_EQ(WindowPixelAt(frame_, caption.left + 150, caption.top + 3),
            GetSysColor(COLOR_INACTIVECAPTION));
  EXPECT_EQ(WindowPixelAt(other, 60, border + 3), GetSysColor(COLOR_ACTIVECAPTION));
}

TEST_F(NonClient, CaptionShowsTheClassIcon) {
  WNDCLASSW withIcon{};
  // The default procedure handles everything for this class, so what appears in the caption is the
  // layer's own drawing.
  withIcon.lpfnWndProc = DefWindowProcW;
  withIcon.lpszClassName = u"NcIcon";
  withIcon.hIcon =
      static_cast<HICON>(LoadImageW(nullptr, u"aMainIcon", IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR));
  ASSERT_NE(withIcon.hIcon, nullptr);
  ASSERT_NE(RegisterClassW(&withIcon), 0);
  HWND iconic = CreateWindowExW(0, u"NcIcon", u"Icon", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                                300, 200, nullptr, nullptr, nullptr, nullptr);
  // The icon box at the caption's left: the class icon's pixels instead of the plain picture.
  const int border = GetSystemMetrics(SM_CXFRAME);
  // The compared box is a square with the height of the drawn caption, one less than the metric,
  // and starts 2 pixels inside the frame.
  const int side = GetSystemMetrics(SM_CYCAPTION) - 1;
  int differ = 0;
  for (int y = border; y < border + side; ++y) {
    for (int x = border + 2; x < border + 2 + side; ++x)
      differ += WindowPixelAt(iconic, x, y) != WindowPixelAt(frame_, x, y);
  }
  EXPECT_GT(differ, 20);
  DestroyWindow(iconic);
}

TEST_F(NonClient, CaptionButtonsAnswerTheHitTestAndAct) {
  const int border = GetSystemMetrics(SM_CXFRAME);
  const int width =
      GetSystemMetrics(SM_CYCAPTION) - 3;  // a button: the caption's height less 5, plus 2
  // Screen points on the caption: `fromRight` buttons from its right end, or x from its left.
  auto button = [&](int fromRight) {
    // The rectangle is read on each call, because the same lambda is used while the window is
    // maximised and its right edge lies elsewhere.
    RECT wr;
    GetWindowRect(frame_, &wr);
    const int close = wr.right - border - 2 - width / 2;
    // With a caption metric of 23 a button is 20 wide. The maximise button's centre is then 22
    // left of the close button's and the minimise button's 42, as the extra gap of 2 occurs only
    // once, beside close.
    const int x = fromRight == 0 ? close : close - 2 - fromRight * width;
    return POINT{x, wr.top + border + GetSystemMetrics(SM_CYCAPTION) / 2};
  };
  // WM_NCHITTEST takes a screen point packed into lParam, which is why the button points are built
  // from the window rectangle without conversion.
  auto hit = [&](POINT p) { return SendMessageW(frame_, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)); };
  RECT wr;
  GetWindowRect(frame_, &wr);
  EXPECT_EQ(hit(button(0)), HTCLOSE);
  EXPECT_EQ(hit(button(1)), HTMAXBUTTON);
  EXPECT_EQ(hit(button(2)), HTMINBUTTON);
  EXPECT_EQ(hit(POINT{wr.left + border + 8, button(0).y}), HTSYSMENU);
  EXPECT_EQ(hit(POINT{wr.left + 100, button(0).y}), HTCAPTION);
  // A complete click at a screen point: the button acts on release, and RunUntilIdle lets the
  // resulting command take effect before the next check.
  auto click = [&](POINT p) {
    winapi::headless::MoveMouseTo(p);
    winapi::headless::PressButton();
    winapi::headless::ReleaseButton();
    winapi::headless::RunUntilIdle();
  };
  // Pressed elsewhere and released over a button: nothing happens.
  winapi::headless::MoveMouseTo(POINT{wr.left + 100, button(0).y});
  winapi::headless::PressButton();
  winapi::headless::MoveMouseTo(button(0));
  winapi::headless::ReleaseButton();
  winapi::headless::RunUntilIdle();
  EXPECT_TRUE(IsWindow(frame_));
  click(button(1));
  EXPECT_TRUE(IsZoomed(frame_));
  click(button(1));  // now it restores
  EXPECT_FALSE(IsZoomed(frame_));
  // A double-click on the caption maximises, a second one restores.
  const POINT caption{wr.left + 100, button(0).y};
  click(caption);
  click(caption);
  EXPECT_TRUE(IsZoomed(frame_));
  // The window is maximised now, so the old left edge no longer applies. The rectangle is read
  // again to put the next double-click on the caption.
  GetWindowRect(frame_, &wr);
  click(POINT{wr.left + 100, button(0).y});
  click(POINT{wr.left + 100, button(0).y});
  EXPECT_FALSE(IsZoomed(frame_));
  GetWindowRect(frame_, &wr);
  click(button(0));
  // The close button leads to WM_CLOSE, which the default handling answers by destroying the
  // window. The step comes last because nothing can use frame_ after it.
  EXPECT_FALSE(IsWindow(frame_));
}

TEST_F(NonClient, MenuBarRowWithARightJustifiedItem) {
  RECT wr, client;
  GetWindowRect(frame_, &wr);
  GetClientRect(frame_, &client);
  POINT origin{0, 0};
  ClientToScreen(frame_, &origin);
  // Distance from the window's outer corner to its client area. Adding it to a client position
  // gives window coordinates, and subtracting it goes back.
  const int clientLeft = origin.x - wr.left, clientTop = origin.y - wr.top;
  const RECT file = ItemRect(frame_, bar_, 0);
  const RECT edit = ItemRect(frame_, bar_, 1);
  const RECT help = ItemRect(frame_, bar_, 2);
  // The row lies right above the client area, items from its left; Help at its right end.
  EXPECT_EQ(file.left, clientLeft);
  EXPECT_EQ(file.bottom, clientTop);
  EXPECT_EQ(file.top, clientTop - GetSystemMetrics(SM_CYMENU));
  EXPECT_EQ(edit.left, file.right);
  EXPECT_EQ(help.right, clientLeft + client.right);
  // Ordinary items touch, as edit.left equals file.right; a gap of over 100 shows that Help was
  // pushed to the right rather than placed next in line.
  EXPECT_GT(help.left, edit.right + 100);
  EXPECT_EQ(WindowPixelAt(frame_, (edit.right + help.left) / 2, file.top + 2),
            GetSysColor(COLOR_MENU));
  EXPECT_GT(Count(frame_, help, GetSysColor(COLOR_MENUTEXT)), 10);
  // A click on the drawn Help chooses it.
  rec().Clear();
  // Click() takes client coordinates, and the menu row lies above the client area, so y is
  // negative: for a row 20 high, its middle is at -10.
  winapi::headless::Click(frame_, (help.left + help.right) / 2 - clientLeft,
                          (help.top + help.bottom) / 2 - clientTop);
  winapi::headless::RunUntilIdle();
  EXPECT_EQ(rec().Count("frame", WM_COMMAND), 1);
  // So does Alt with its mnemonic.
  rec().Clear();
  // Alt has to be held while H is pressed, since only then is the key matched against the letters
  // marked with & on the bar.
  winapi::headless::KeyDown(VK_MENU);
  winapi::headless::PressKey('H');
  winapi::headless::KeyUp(VK_MENU);
  winapi::headless::RunUntilIdle();
  EXPECT_EQ(rec().Count("frame", WM_COMMAND), 1);
}

TEST_F(NonClient, ClientAreaKeepsItsCoordinates) {
  const COLORREF green = RGB(0, 200, 0);
  // Fills the whole client area with a colour the frame does not use, so any spill over its edges
  // or shift of its origin shows in the pixels below.
  rec().handlers[{frame_, WM_PAINT}] = [green](HWND h, UINT, WPARAM, LPARAM) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    HBRUSH b = CreateSolidBrush(green);
    RECT r;
    GetClientRect(h, &r);
    FillRect(dc, &r, b);
    DeleteObject(b);
    EndPaint(h, &ps);
    return 0;
  };
  InvalidateRect(frame_, nullptr, TRUE);
  UpdateWindow(frame_);
  RECT wr;
  GetWindowRect(frame_, &wr);
  POINT origin{0, 0};
  ClientToScreen(frame_, &origin);
  const int left = origin.x - wr.left, top = origin.y - wr.top;
  EXPECT_EQ(left, GetSystemMetrics(SM_CXFRAME));
  EXPECT_EQ(top, GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) +
                     GetSystemMetrics(SM_CYMENU));
  // The same pixel read in both systems: client 0, 0 must be window left, top. The pixels one
  // above and one to the left already belong to the menu row and the frame.
  EXPECT_EQ(winapi::headless::PixelAt(frame_, 0, 0), green);
  EXPECT_EQ(WindowPixelAt(frame_, left, top), green);
  EXPECT_NE(WindowPixelAt(frame_, left, top - 1), green) << "the menu row is not the client's";
  EXPECT_NE(WindowPixelAt(frame_, left - 1, top), green);
  // The client's drawing leaves the frame alone.
  EXPECT_EQ(WindowPixelAt(frame_, left + 200, top - 2), GetSysColor(COLOR_MENU));
}

TEST_F(NonClient, OwnerDrawnBarItemIsMeasuredAndDrawnByItsOwner) {
  rec().handlers[{frame_, WM_MEASUREITEM}] = [](HWND, UINT, WPARAM, LPARAM l) {
    auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
    // Only the width is answered; the height comes from the bar. The item must come out exactly 40
    // wide, with nothing added around it.
    mis->itemWidth = 40;
    return TRUE;
  };
  rec().handlers[{frame_, WM_DRAWITEM}] = [](HWND, UINT, WPARAM, LPARAM l) {
    const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
    // The 55 is the value given to InsertMenuW in place of a text, which an owner-drawn item hands
    // back as itemData. Anything else is declined with FALSE.
    if (dis->CtlType != ODT_MENU || dis->itemData != 55) return FALSE;
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dis->hDC, &dis->rcItem, red);
    DeleteObject(red);
    return TRUE;
  };
  // Inserted at position 1, which moves Edit to 2, so the rectangle is asked for at index 1.
  InsertMenuW(bar_, 1, MF_BYPOSITION | MF_OWNERDRAW, 901,
              reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(55)));
  // Changing a menu does not repaint the bar by itself, so the new item is measured and drawn only
  // after this call.
  DrawMenuBar(frame_);
  const RECT item = ItemRect(frame_, bar_, 1);
  EXPECT_EQ(item.right - item.left, 40);
  // The full area must be red: 40 times the row height, with no pixel left to a border or
  // highlight.
  EXPECT_EQ(Count(frame_, item, RGB(255, 0, 0)), 40 * GetSystemMetrics(SM_CYMENU));
}

// DefFrameProcW needs the MDI client's handle, which a window procedure has no parameter for, so
// it is kept here. It is null while the frame itself is being created, because the client can only
// be made afterwards as its child.
HWND gPaintClient = nullptr;
LRESULT CALLBACK PaintFrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefFrameProcW(hwnd, gPaintClient, message, wParam, lParam);
}

TEST_F(NonClient, MaximisedDocumentPutsItsButtonsOnTheBar) {
  WNDCLASSW frameClass{};
  frameClass.lpfnWndProc = PaintFrameProc;
  frameClass.lpszClassName = u"NcFrame";
  ASSERT_NE(RegisterClassW(&frameClass), 0);
  WNDCLASSW docClass{};
  docClass.lpfnWndProc = DefMDIChildProcW;
  docClass.lpszClassName = u"NcDocument";
  // A class brush may be a system colour index plus 1; the added 1 keeps index 0 from looking like
  // a null brush.
  docClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_WINDOW + 1));
  ASSERT_NE(RegisterClassW(&docClass), 0);
  HMENU bar = CreateMenu();
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), u"&File");
  HWND frame = CreateWindowExW(0, u"NcFrame", u"Quill", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600,
                               400, nullptr, bar, nullptr, nullptr);
  RECT area;
  GetClientRect(frame, &area);
  // The popup is the menu in which the MDI client lists its documents, and 1000 is the id given to
  // the first of them.
  CLIENTCREATESTRUCT ccs{CreatePopupMenu(), 1000};
  gPaintClient = CreateWindowExW(0, u"MDICLIENT", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0,
                            area.right, area.bottom, frame, nullptr, nullptr, &ccs);
  MDICREATESTRUCTW mcs{u"NcDocument", u"Alpha", nullptr, 10, 10, 300, 200, 0, 0};
  HWND doc = reinterpret_cast<HWND>(
      SendMessageW(gPaintClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
  winapi::headless::RunUntilIdle();
  // A document window shows its own caption inside the MDI client, active.
  RECT dr;
  GetWindowRect(doc, &dr);
  const int border = GetSystemMetrics(SM_CXFRAME);
  EXPECT_EQ(WindowPixelAt(doc, 100, border + 3), GetSysColor(COLOR_ACTIVECAPTION));
  RECT fr;
  GetWindowRect(frame, &fr);
  // Reads the document's caption through the frame: the offset between the two windows is added to
  // the same point, so the frame's picture has to include its descendants.
  EXPECT_EQ(WindowPixelAt(frame, dr.left - fr.left + 100, dr.top - fr.top + border + 3),
            GetSysColor(COLOR_ACTIVECAPTION));

  SendMessageW(gPaintClient, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(doc), 0);
  winapi::headless::RunUntilIdle();
  // The bar had File alone. Maximising adds the document's icon in front and three buttons behind,
  // so File moves to 1 and the buttons take 2 to 4.
  ASSERT_EQ(GetMenuItemCount(bar), 5);
  POINT origin{0, 0};
  ClientToScreen(frame, &origin);
  // Origin and client size are read after maximising, so they describe the bar with its added
  // items. The frame itself has not moved, so fr still holds.
  GetClientRect(frame, &area);
  const RECT system = ItemRect(frame, bar, 0);
  const RECT close = ItemRect(frame, bar, 4);
  EXPECT_EQ(system.left, origin.x - fr.left) << "the document's icon first";
  EXPECT_EQ(close.right, origin.x - fr.left + area.right) << "its buttons at the right end";
  for (int i = 2; i <= 4; ++i) {
    const RECT button = ItemRect(frame, bar, i);
    EXPECT_GT(Count(frame, button, GetSysColor(COLOR_BTNTEXT)), 4) << "button " << i;
    EXPECT_GT(Count(frame, button, GetSysColor(COLOR_3DDKSHADOW)), 10)
        << "raised edge of button " << i;
  }
  EXPECT_GT(Count(frame, system, GetSysColor(COLOR_ACTIVECAPTION)), 4);
  // Destroying the frame takes the MDI client and the document with it. The global is cleared only
  // afterwards, because PaintFrameProc still passes it on while the frame is being destroyed.
  DestroyWindow(frame);
  gPaintClient = nullptr;
}

}  // namespace
}  // namespace winapi_test
