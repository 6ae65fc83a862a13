// The scroll-bar calls. A scroll-bar control (SB_CTL) is reached through its SBM_* messages, as
// a subclassing procedure may expect; a window's own bars (SB_HORZ, SB_VERT) keep their state
// with the window, and showing or hiding one changes the window's frame.
#include <initializer_list>

#include "winapi/controls/scroll_state.h"
#include "winapi/user.h"

using namespace winapi::detail;

namespace {

bool IsWindowBar(int bar) { return bar == SB_HORZ || bar == SB_VERT; }

DWORD StyleBit(int bar) { return bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL; }

bool ValidInfo(const SCROLLINFO* info) {
  // The size without the track position is accepted as well.
  return info != nullptr && (info->cbSize == sizeof(SCROLLINFO) || info->cbSize == sizeof(SCROLLINFO) - sizeof(int));
}

// The state of a window's own bar for reading: made when the window shows the bar (it then has
// the default range), absent otherwise.
ScrollState* ReadableWindowBar(HWND hwnd, int bar) {
  const bool shown = (GetWindowLongW(hwnd, GWL_STYLE) & StyleBit(bar)) != 0;
  return FindScrollState(hwnd, bar, shown);
}

}  // namespace

int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw) {
  if (!ValidInfo(info) || !IsWindow(hwnd)) return 0;
  if (bar == SB_CTL) {
    return static_cast<int>(SendMessageW(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
  }
  if (!IsWindowBar(bar)) return 0;
  SCROLLINFO copy = *info;
  copy.fMask &= ~SIF_TRACKPOS;
  ScrollState* s = FindScrollState(hwnd, bar, true);
  return s != nullptr ? SetScrollState(hwnd, bar, *s, copy, redraw != FALSE) : 0;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
  if (!ValidInfo(info) || !IsWindow(hwnd)) return FALSE;
  if (bar == SB_CTL) return SendMessageW(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)) != 0;
  if (!IsWindowBar(bar)) return FALSE;
  const ScrollState* s = ReadableWindowBar(hwnd, bar);
  if (s == nullptr) return FALSE;
  GetScrollState(*s, info);
  return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  const int previous = GetScrollPos(hwnd, bar);
  SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(hwnd, bar, &info, redraw);
  return previous;
}

int GetScrollPos(HWND hwnd, int bar) {
  SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, 0, 0};
  return GetScrollInfo(hwnd, bar, &info) ? info.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw) {
  if (!IsWindow(hwnd) || (bar != SB_CTL && !IsWindowBar(bar))) return FALSE;
  SCROLLINFO info{sizeof info, SIF_RANGE, min, max, 0, 0, 0};
  SetScrollInfo(hwnd, bar, &info, redraw);
  return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* min, int* max) {
  SCROLLINFO info{sizeof info, SIF_RANGE, 0, 0, 0, 0, 0};
  const BOOL known = GetScrollInfo(hwnd, bar, &info);
  if (min != nullptr) *min = known ? info.nMin : 0;
  if (max != nullptr) *max = known ? info.nMax : 0;
  return known;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  if (!IsWindow(hwnd)) return FALSE;
  if (bar == SB_CTL) {
    ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
    return TRUE;
  }
  DWORD bits = 0;
  if (bar == SB_HORZ || bar == SB_BOTH) bits |= WS_HSCROLL;
  if (bar == SB_VERT || bar == SB_BOTH) bits |= WS_VSCROLL;
  if (bits == 0) return FALSE;
  const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
  const DWORD wanted = show ? (style | bits) : (style & ~bits);
  if (wanted == style) return TRUE;
  SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(wanted));
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
  if (!IsWindow(hwnd)) return FALSE;
  if (bar == SB_CTL) return SendMessageW(hwnd, SBM_ENABLE_ARROWS, arrows, 0) != 0;
  bool changed = false;
  for (int one : {SB_HORZ, SB_VERT}) {
    if (static_cast<int>(bar) != one && bar != SB_BOTH) continue;
    if (ScrollState* s = FindScrollState(hwnd, one, true)) changed |= EnableScrollStateArrows(hwnd, one, *s, arrows);
  }
  return changed ? TRUE : FALSE;
}
