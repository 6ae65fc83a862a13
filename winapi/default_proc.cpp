// The default window procedure: what a window does with a message its own procedure passes on.
#include <algorithm>

#include "winapi/backend/backend.h"
#include "winapi/controls/scroll_tracking.h"
#include "winapi/controls/scrollbar.h"
#include "winapi/detail/gdi_objects.h"
#include "winapi/detail/state.h"
#include "winapi/detail/text.h"
#include "winapi/detail/window_internal.h"
#include "winapi/gdi.h"
#include "winapi/menu.h"

using namespace winapi::detail;

namespace {

// The top-level window a child belongs to hears its keyboard menu commands.
void SendToTopLevel(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND top = TopLevelOf(hwnd);
  if (top != nullptr) Send(top, message, wParam, lParam);
}

// Maps a screen point to a hit-test code, working from the client area outwards, and the first
// match wins. A point inside the window rectangle that no test claims counts as border.
LRESULT NonClientHitTest(HWND hwnd, POINT screen) {
  auto w = FindWindowObject(hwnd);
  if (!w) return HTNOWHERE;
  RECT wr;
  GetWindowRect(hwnd, &wr);
  if (!PtInRect(&wr, screen)) return HTNOWHERE;
  const POINT o = ClientOriginOnScreen(*w);
  const RECT client = ClientRectOf(*w);
  const POINT local{screen.x - o.x, screen.y - o.y};
  if (PtInRect(&client, local)) return HTCLIENT;
  const LONG x = screen.x - wr.left;
  const LONG y = screen.y - wr.top;
  const LONG width = wr.right - wr.left;
  const LONG height = wr.bottom - wr.top;
  const RECT& f = w->frame;
  if (w->style & WS_THICKFRAME) {
    const int edge = GetSystemMetrics(SM_CXFRAME);
    // With an edge of 4 and a width of 200, x from 0 to 3 is left and from 196 to 199 is right.
    // Corners are tested first because a corner point also satisfies two single-edge tests.
    const bool left = x < edge, right = x >= width - edge, top = y < edge, bottom = y >= height - edge;
    if (top && left) return HTTOPLEFT;
    if (top && right) return HTTOPRIGHT;
    if (bottom && left) return HTBOTTOMLEFT;
    if (bottom && right) return HTBOTTOMRIGHT;
    if (left) return HTLEFT;
    if (right) return HTRIGHT;
    if (top) return HTTOP;
    if (bottom) return HTBOTTOM;
  }
  // Each bar is matched only along the client area's own rows or columns, so the square where two
  // bars meet belongs to neither.
  if ((w->style & WS_VSCROLL) && local.x >= client.right && local.y >= 0 && local.y < client.bottom) return HTVSCROLL;
  if ((w->style & WS_HSCROLL) && local.y >= client.bottom && local.x >= 0 && local.x < client.right) return HTHSCROLL;
  // The menu bar's row lies right above the client area.
  if (!(w->style & WS_CHILD) && w->id != 0 && local.y < 0 && local.y >= -GetSystemMetrics(SM_CYMENU) &&
      local.x >= 0 && local.x < client.right) {
    return HTMENU;
  }
  if (const LRESULT caption = CaptionHitTest(hwnd, POINT{x, y}); caption != HTNOWHERE) return caption;
  // WS_CAPTION is made of two style bits, so the whole mask is compared; a plain nonzero test
  // would also accept a window that has just a border.
  if ((w->style & WS_CAPTION) == WS_CAPTION && y < f.top) return HTCAPTION;
  return HTBORDER;
}

// Default colours of a control asked for with WM_CTLCOLOR*: text boxes and lists on the window
// colour, everything else on the button face; the answer is the brush to fill with.
HBRUSH DefaultControlColors(HDC dc, UINT message) {
  int background = COLOR_BTNFACE;
  if (message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX) background = COLOR_WINDOW;
  if (message == WM_CTLCOLORSCROLLBAR) background = COLOR_SCROLLBAR;
  if (dc != nullptr) {
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(background));
  }
  return GetSysColorBrush(background);
}

}  // namespace

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto w = FindWindowObject(hwnd);
  if (!w) return 0;
  switch (message) {
    case WM_NCCREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      // lpszName may hold a resource number instead of a pointer, and copying that as text would
      // read from a meaningless address.
      if (cs != nullptr && cs->lpszName != nullptr && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
      if (IsTopLevel(*w)) winapi::backend::Current().TopLevelTitle(hwnd);
      return TRUE;
    }
    case WM_NCCALCSIZE: {
      // The client area is what the border, caption, menu bar and scroll bars leave.
      if (lParam == 0) return 0;
      // lParam points to a plain RECT or, when wParam is true, to a structure whose first
      // rectangle is the proposed window. Either is shrunk in place: 0, 0, 200, 100 with insets 4,
      // 24, 4, 4 becomes 4, 24, 196, 96.
      RECT* r = wParam != FALSE ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
      const RECT f = FrameInsets(w->style, w->exStyle, !(w->style & WS_CHILD) && w->id != 0);
      r->left += f.left;
      r->top += f.top;
      r->right -= f.right;
      r->bottom -= f.bottom;
      return 0;
    }
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<LPCWSTR>(lParam);
      // The text is copied, so the caller's buffer need not outlive the message; a null pointer
      // clears the title.
      w->text = text != nullptr ? std::u16string(text) : std::u16string();
      if (IsTopLevel(*w)) winapi::backend::Current().TopLevelTitle(hwnd);
      if ((w->style & WS_CAPTION) == WS_CAPTION) {
        InvalidateFrame(hwnd);
        PaintFrameNow(hwnd);
      }
      return TRUE;
    }
    case WM_GETTEXT: {
      auto* out = reinterpret_cast<LPWSTR>(lParam);
      // A zero size has to leave here, since wParam - 1 below would wrap round to a huge count.
      // The size includes the terminator: with room for 5, "Window" gives "Wind" and returns 4.
      if (out == nullptr || wParam == 0) return 0;
      const std::size_t n = std::min<std::size_t>(w->text.size(), wParam - 1);
      std::copy_n(w->text.begin(), n, out);
      out[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      COLORREF color;
      if (!BrushColor(w->cls->background, &color)) return 0;
      RECT client;
      GetClientRect(hwnd, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, w->cls->background);
      return 1;
    }
    case WM_WINDOWPOSCHANGING: {
      auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
      if (wp != nullptr && !(wp->flags & SWP_NOSIZE) && IsTopLevel(*w) && (w->style & WS_THICKFRAME) &&
          w->show == ShowState::Normal) {
        const MINMAXINFO mm = QueryMinMax(hwnd);
        // Editing the sender's structure is how the limit takes effect: a wider request is cut to
        // the maximum track size, a smaller one stays.
        wp->cx = std::min<int>(wp->cx, mm.ptMaxTrackSize.x);
        wp->cy = std::min<int>(wp->cy, mm.ptMaxTrackSize.y);
      }
      return 0;
    }
    case WM_WINDOWPOSCHANGED: {
      const auto* wp = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (wp == nullptr) return 0;
      // A changed frame counts as both a resize and a move, because new insets can shift the
      // client area's origin and size while the window rectangle stays put.
      const bool sized = !(wp->flags & SWP_NOSIZE) || (wp->flags & SWP_FRAMECHANGED);
      const bool moved = !(wp->flags & SWP_NOMOVE) || (wp->flags & SWP_FRAMECHANGED);
      if (sized && moved) {
        SendSizeAndMove(hwnd);
      } else if (sized) {
        const RECT client = ClientRectOf(*w);
        const WPARAM kind = w->show == ShowState::Maximized   ? SIZE_MAXIMIZED
                            : w->show == ShowState::Minimized ? SIZE_MINIMIZED
                                                              : SIZE_RESTORED;
        Send(hwnd, WM_SIZE, kind, MAKELPARAM(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
      } else if (moved) {
        // WM_MOVE reports the client area's corner, not the window's. The WORD casts keep the low
        // 16 bits, so -16 travels as 0xFFF0 and a signed reader gets -16 back.
        Send(hwnd, WM_MOVE, 0,
             MAKELPARAM(static_cast<WORD>(w->rect.left + w->frame.left), static_cast<WORD>(w->rect.top + w->frame.top)));
      }
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0) SetFocus(hwnd);
      return 0;
    case WM_NCACTIVATE:
      // The caption shows whether the window is active.
      w->frameActive = wParam != FALSE;
      InvalidateFrame(hwnd);
      PaintFrameNow(hwnd);
      return TRUE;
    case WM_NCPAINT: DrawNonClient(hwnd); return 0;
    case WM_MOUSEACTIVATE: {
      if (w->style & WS_CHILD) {
        // A parent that also ends up here asks its own parent, so the question can climb to the
        // first ancestor without WS_CHILD; a nonzero answer from above wins.
        const LRESULT parentAnswer = Send(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
        if (parentAnswer != 0) return parentAnswer;
      }
      return MA_ACTIVATE;
    }
    case WM_SETCURSOR: {
      // The parent decides first; in the client area the class cursor is shown.
      if (w->style & WS_CHILD) {
        if (Send(w->parent, WM_SETCURSOR, wParam, lParam) != 0) return TRUE;
      }
      if (LOWORD(static_cast<ULONG_PTR>(lParam)) == HTCLIENT && w->cls->cursor != nullptr) {
        SetCursor(w->cls->cursor);
        return TRUE;
      }
      return FALSE;
    }
    case WM_NCHITTEST: {
      // These macros sign-extend, which matters left of or above the primary monitor: an x of -5
      // read as an unsigned word would be 65531.
      const POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      return NonClientHitTest(hwnd, screen);
    }
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      // Wheel messages travel up to the parent when a window does not use them.
      if (w->style & WS_CHILD) return Send(w->parent, message, wParam, lParam);
      return 0;
    case WM_SYSKEYDOWN:
    case WM_KEYDOWN:
      // Alt pressed and released alone, or F10, goes to the menu bar. Alt going down with Ctrl
      // held starts a chord, not a press of its own; Alt's repeats while held change nothing.
      if (message == WM_SYSKEYDOWN && wParam == VK_MENU) {
        const bool repeat = (static_cast<ULONG_PTR>(lParam) & (1UL << 30)) != 0;
        if (!repeat) GetState().input.altAlone = !(GetKeyState(VK_CONTROL) & 0x8000);
      } else {
        // Another key cancels the lone press, so Alt down, another key down, Alt up leaves the
        // menu bar alone.
        GetState().input.altAlone = false;
      }
      if (wParam == VK_F10) SendToTopLevel(hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
      return 0;
    case WM_SYSKEYUP:
      if (wParam == VK_MENU && GetState().input.altAlone) {
        GetState().input.altAlone = false;
        SendToTopLevel(hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
      }
      return 0;
    case WM_SYSCHAR:
      // Alt with a letter opens the bar item of that mnemonic.
      GetState().input.altAlone = false;
      // lParam carries the character; the lone Alt and F10 paths send 0 there, which is how
      // SC_KEYMENU tells the two apart.
      SendToTopLevel(hwnd, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
      return 0;
    case WM_NCLBUTTONDOWN:
      if (wParam == HTHSCROLL || wParam == HTVSCROLL) {
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(hwnd, &at);
        BeginScrollTracking(hwnd, wParam == HTVSCROLL ? SB_VERT : SB_HORZ, at);
        return 0;
      }
      if (wParam == HTCLOSE || wParam == HTMINBUTTON || wParam == HTMAXBUTTON) {
        // A press only arms the button; WM_NCLBUTTONUP compares both the button and the window
        // before acting.
        GetState().input.captionButton = static_cast<LRESULT>(wParam);
        GetState().input.captionButtonWindow = hwnd;
      } else if (wParam == HTSYSMENU) {
        // The icon opens the system menu under it.
        RECT wr;
        GetWindowRect(hwnd, &wr);
        // The frame's top inset includes the menu row, so that row is taken off to open the popup
        // right below the caption: an inset of 43 with a 20-pixel row gives 23.
        const int under = w->frame.top - (GetMenu(hwnd) != nullptr ? GetSystemMetrics(SM_CYMENU) : 0);
        TrackPopupMenu(GetSystemMenu(hwnd, FALSE), 0, wr.left + w->frame.left, wr.top + under, 0, hwnd, nullptr);
      } else if (wParam == HTMENU) {
        const POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const HMENU bar = GetMenu(hwnd);
        for (int i = 0; i < GetMenuItemCount(bar); ++i) {
          RECT r;
          if (GetMenuItemRect(hwnd, bar, static_cast<UINT>(i), &r) && PtInRect(&r, screen)) {
            TrackMenuBar(hwnd, i, false);
            break;
          }
        }
      }
      return 0;
    case WM_NCLBUTTONDBLCLK:
      // A double-click on the caption maximises a window that can be, or restores a maximised
      // one; elsewhere it is a second press.
      if (wParam == HTCAPTION) {
        if ((w->style & WS_MAXIMIZEBOX) != 0)
          Send(hwnd, WM_SYSCOMMAND, w->show == ShowState::Maximized ? SC_RESTORE : SC_MAXIMIZE, lParam);
        return 0;
      }
      // This direct call runs the default press handling without showing the window's own
      // procedure a WM_NCLBUTTONDOWN, so the second click on a caption button still arms it.
      return DefWindowProcW(hwnd, WM_NCLBUTTONDOWN, wParam, lParam);
    case WM_NCLBUTTONUP: {
      // A caption button acts when the mouse button is released over the one it was pressed on.
      auto& in = GetState().input;
      const bool same = in.captionButtonWindow == hwnd && in.captionButton == static_cast<LRESULT>(wParam);
      in.captionButton = 0;
      in.captionButtonWindow = nullptr;
      const WPARAM command = !same                   ? 0
                             : wParam == HTCLOSE     ? SC_CLOSE
                             : wParam == HTMINBUTTON ? SC_MINIMIZE
                             : wParam == HTMAXBUTTON ? (w->show == ShowState::Maximized ? SC_RESTORE : SC_MAXIMIZE)
                                                     : 0;
      // Sending the command instead of acting here gives the window's own procedure the chance to
      // handle or refuse it.
      if (command != 0) Send(hwnd, WM_SYSCOMMAND, command, lParam);
      return 0;
    }
    case WM_SYSCOMMAND:
      // The low four bits of wParam are reserved for the system's own use, so they are masked off:
      // 0xF063 is handled as 0xF060, SC_CLOSE.
      switch (wParam & 0xFFF0) {
        case SC_KEYMENU:
          if (lParam == 0) {
            TrackMenuBar(hwnd, -1, true);
          } else if (const int item = MenuBarItemForKey(hwnd, static_cast<char16_t>(lParam)); item >= 0) {
            TrackMenuBar(hwnd, item, true);
          }
          break;
        case SC_CLOSE: Send(hwnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
        default: break;
      }
      return 0;
    case WM_GETDLGCODE: return 0;
    case WM_INPUTLANGCHANGE: {
      // Passed down to the first-level children; their default procedures pass it further.
      const std::vector<HWND> children = w->children;
      // The loop walks a copy, because a child's handler may create or destroy windows and change
      // the parent's list. The IsWindow check skips handles destroyed along the way.
      for (const HWND child : children) {
        if (IsWindow(child)) Send(child, message, wParam, lParam);
      }
      return 1;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return reinterpret_cast<LRESULT>(DefaultControlColors(reinterpret_cast<HDC>(wParam), message));
    default: return 0;
  }
}

// Converts between the stored UTF-16 text and the caller's UTF-8 for the text messages and hands
// other messages to the wide procedure unchanged. A WM_SETTEXT with null also goes there
// unconverted and clears the title.
LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Narrow procedures pass UTF-8 text in the text messages.
  if (message == WM_SETTEXT && lParam != 0) {
    const std::u16string wide = Utf8ToUtf16(reinterpret_cast<const char*>(lParam));
    return DefWindowProcW(hwnd, message, wParam, reinterpret_cast<LPARAM>(wide.c_str()));
  }
  if (message == WM_GETTEXT || message == WM_GETTEXTLENGTH) {
    auto w = FindWindowObject(hwnd);
    if (!w) return 0;
    std::string narrow = Utf16ToUtf8(w->text);
    // Lengths here are in UTF-8 bytes, not UTF-16 units: a title of one é is 1 unit but 2 bytes.
    if (message == WM_GETTEXTLENGTH) return static_cast<LRESULT>(narrow.size());
    auto* out = reinterpret_cast<char*>(lParam);
    if (out == nullptr || wParam == 0) return 0;
    // The cut comes before the copy and leaves one byte for the terminator; narrow.size() then
    // gives both the terminator's place and the returned length.
    TruncateUtf8(narrow, wParam - 1);
    std::copy(narrow.begin(), narrow.end(), out);
    out[narrow.size()] = 0;
    return static_cast<LRESULT>(narrow.size());
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}
