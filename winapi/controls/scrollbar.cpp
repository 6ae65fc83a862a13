// The SCROLLBAR class: a horizontal or vertical bar that reports to its parent with WM_HSCROLL
// or WM_VSCROLL (its handle in lParam), driven by the mouse and, when it has the focus, by the
// arrow, page, Home and End keys; or a size box that resizes the top-level window it sits in.
#include "winapi/controls/scrollbar.h"

#include "winapi/controls/control_support.h"
#include "winapi/controls/scroll_state.h"
#include "winapi/controls/scroll_tracking.h"
#include "winapi/controls/scrollbar_drawing.h"
#include "winapi/detail/state.h"
#include "winapi/gdi.h"
#include "winapi/resources.h"
#include "winapi/user.h"

namespace {

using namespace winapi::detail;

struct ScrollBarData {
  ScrollState state;
  bool focused = false;
  // A size box being dragged: where the mouse went down (screen) and the window's size then.
  bool sizing = false;
  POINT sizeStart{};
  SIZE startSize{};
};

ScrollBarData* ScrollBarDataOf(HWND hwnd) {
  return reinterpret_cast<ScrollBarData*>(GetWindowLongPtrW(hwnd, 0));
}
DWORD ScrollBarStyleOf(HWND hwnd) {
  return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
}
bool IsSizeBox(HWND hwnd) {
  return (ScrollBarStyleOf(hwnd) & (SBS_SIZEBOX | SBS_SIZEGRIP)) != 0;
}

// The alignment styles give the control its standard thickness at one edge of the rectangle
// it was made with.
void AlignToEdge(HWND hwnd, const CREATESTRUCTW& cs) {
  const DWORD style = static_cast<DWORD>(cs.style);
  const int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
  const bool start = (style & SBS_TOPALIGN) != 0, end = (style & SBS_BOTTOMALIGN) != 0;
  if (!start && !end) return;
  RECT r{cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy};
  if (style & (SBS_SIZEBOX | SBS_SIZEGRIP)) {
    r = start ? RECT{r.left, r.top, r.left + cx, r.top + cy} : RECT{r.right - cx, r.bottom - cy, r.right, r.bottom};
  } else if (style & SBS_VERT) {
    r = start ? RECT{r.left, r.top, r.left + cx, r.bottom} : RECT{r.right - cx, r.top, r.right, r.bottom};
  } else {
    r = start ? RECT{r.left, r.top, r.right, r.top + cy} : RECT{r.left, r.bottom - cy, r.right, r.bottom};
  }
  MoveWindow(hwnd, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
}

void PaintSizeGrip(HDC dc, const RECT& r) {
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  // Three pairs of diagonal lines in the bottom-right corner.
  HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HGDIOBJ old = SelectObject(dc, light);
  for (int i = 0; i < 3; ++i) {
    const int d = 3 + 4 * i;
    SelectObject(dc, light);
    MoveToEx(dc, r.right - d - 1, r.bottom - 1, nullptr);
    LineTo(dc, r.right, r.bottom - d - 2);
    SelectObject(dc, dark);
    for (int k = 0; k < 2; ++k) {
      MoveToEx(dc, r.right - d + k, r.bottom - 1, nullptr);
      LineTo(dc, r.right, r.bottom - d + k - 1);
    }
  }
  SelectObject(dc, old);
  DeleteObject(light);
  DeleteObject(dark);
}

void PaintScrollBarWindow(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT r;
  GetClientRect(hwnd, &r);
  if (IsSizeBox(hwnd)) {
    PaintSizeGrip(dc, r);
  } else {
    const ScrollBarData* d = ScrollBarDataOf(hwnd);
    ScrollBarLook look;
    GetScrollState(d->state, &look.info);
    look.info.nPos = ShownScrollPos(d->state);
    look.pressed = d->state.pressed;
    look.arrowsDisabled = IsWindowEnabled(hwnd) ? d->state.arrowsDisabled : ESB_DISABLE_BOTH;
    look.focused = d->focused;
    // The parent may give the track a brush; the default colour leaves the classic checker.
    const HBRUSH track = PrepareControlColors(hwnd, dc, WM_CTLCOLORSCROLLBAR);
    if (track != GetSysColorBrush(COLOR_SCROLLBAR)) look.track = track;
    DrawScrollBar(dc, r, (ScrollBarStyleOf(hwnd) & SBS_VERT) != 0, look);
  }
  EndPaint(hwnd, &ps);
}

// The window a size box resizes: the top-level window around it.
HWND SizedWindow(HWND hwnd) { return TopLevelOf(hwnd); }

// Mouse positions come from the messages (client coordinates, made screen ones), not from the
// cursor, which may have moved on since.
void BeginSizing(HWND hwnd, ScrollBarData* d, POINT at) {
  HWND top = SizedWindow(hwnd);
  if (top == nullptr || top == hwnd || IsZoomed(top)) return;
  RECT r;
  GetWindowRect(top, &r);
  ClientToScreen(hwnd, &at);
  d->sizeStart = at;
  d->startSize = SIZE{r.right - r.left, r.bottom - r.top};
  d->sizing = true;
  SetCapture(hwnd);
}

void ContinueSizing(HWND hwnd, const ScrollBarData* d, POINT now) {
  ClientToScreen(hwnd, &now);
  SetWindowPos(SizedWindow(hwnd), nullptr, 0, 0, d->startSize.cx + now.x - d->sizeStart.x,
               d->startSize.cy + now.y - d->sizeStart.y, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Keys of a focused bar and the codes they give; SB_ENDSCROLL follows when the key goes up.
int ScrollBarKeyCode(WPARAM key) {
  switch (key) {
    case VK_UP: case VK_LEFT: return SB_LINEUP;
    case VK_DOWN: case VK_RIGHT: return SB_LINEDOWN;
    case VK_PRIOR: return SB_PAGEUP;
    case VK_NEXT: return SB_PAGEDOWN;
    case VK_HOME: return SB_TOP;
    case VK_END: return SB_BOTTOM;
    default: return -1;
  }
}

int SetValues(HWND hwnd, ScrollBarData* d, UINT mask, int min, int max, int pos, bool redraw) {
  SCROLLINFO info{sizeof info, mask, min, max, 0, pos, 0};
  return SetScrollState(hwnd, SB_CTL, d->state, info, redraw);
}

LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  ScrollBarData* d = ScrollBarDataOf(hwnd);
  if (d == nullptr && message != WM_NCCREATE) return DefWindowProcW(hwnd, message, wParam, lParam);
  const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_NCCREATE:
      SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(new ScrollBarData));
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_CREATE: AlignToEdge(hwnd, *reinterpret_cast<const CREATESTRUCTW*>(lParam)); return 0;
    case WM_NCDESTROY:
      ForgetScrollTracking(hwnd);
      SetWindowLongPtrW(hwnd, 0, 0);
      delete d;
      return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
      PaintScrollBarWindow(hwnd);
      return 0;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      d->focused = message == WM_SETFOCUS;
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_SETCURSOR:
      if (IsSizeBox(hwnd) && !IsZoomed(SizedWindow(hwnd))) {
        SetCursor(LoadCursorW(nullptr, IDC_SIZENWSE));
        return TRUE;
      }
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (IsSizeBox(hwnd)) {
        BeginSizing(hwnd, d, at);
        return 0;
      }
      if (ScrollBarStyleOf(hwnd) & WS_TABSTOP) SetFocus(hwnd);
      BeginScrollTracking(hwnd, SB_CTL, at);
      return 0;
    case WM_MOUSEMOVE:
      if (d->sizing) ContinueSizing(hwnd, d, at);
      return 0;
    case WM_LBUTTONUP:
      if (d->sizing) {
        d->sizing = false;
        ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED: d->sizing = false; return 0;
    case WM_KEYDOWN:
    case WM_KEYUP: {
      const int code = ScrollBarKeyCode(wParam);
      if (code < 0 || IsSizeBox(hwnd)) return DefWindowProcW(hwnd, message, wParam, lParam);
      SendScrollCode(hwnd, SB_CTL, message == WM_KEYDOWN ? static_cast<WORD>(code) : SB_ENDSCROLL, 0);
      return 0;
    }
    case SBM_SETPOS: {
      const int previous = d->state.values.pos;
      SetValues(hwnd, d, SIF_POS, 0, 0, static_cast<int>(wParam), lParam != 0);
      return previous;
    }
    case SBM_GETPOS: return d->state.values.pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      const int previous = d->state.values.pos;
      SetValues(hwnd, d, SIF_RANGE, static_cast<int>(wParam), static_cast<int>(lParam), 0,
                message == SBM_SETRANGEREDRAW);
      return previous;
    }
    case SBM_GETRANGE:
      if (wParam != 0) *reinterpret_cast<int*>(wParam) = d->state.values.min;
      if (lParam != 0) *reinterpret_cast<int*>(lParam) = d->state.values.max;
      return 0;
    case SBM_ENABLE_ARROWS: return EnableScrollStateArrows(hwnd, SB_CTL, d->state, static_cast<UINT>(wParam)) ? TRUE : FALSE;
    case SBM_SETSCROLLINFO:
      if (lParam == 0) return d->state.values.pos;
      return SetScrollState(hwnd, SB_CTL, d->state, *reinterpret_cast<const SCROLLINFO*>(lParam), wParam != 0);
    case SBM_GETSCROLLINFO:
      if (lParam == 0) return FALSE;
      GetScrollState(d->state, reinterpret_cast<SCROLLINFO*>(lParam));
      return TRUE;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

namespace winapi::detail {

ScrollState* ScrollBarControlState(HWND hwnd) {
  // Only a window made by this class keeps a state in its first slot (its procedure may have
  // been replaced since).
  auto w = FindWindowObject(hwnd);
  if (!w || w->cls->proc != ScrollBarProc) return nullptr;
  ScrollBarData* d = ScrollBarDataOf(hwnd);
  return d != nullptr ? &d->state : nullptr;
}

void RegisterScrollBarClass() { RegisterControlClass(u"SCROLLBAR", ScrollBarProc); }

}  // namespace winapi::detail
