// Reaching a scroll bar's state, place and owner by window and kind.
#include "winapi/controls/scroll_state.h"

#include "winapi/detail/state.h"
#include "winapi/user.h"

namespace winapi::detail {

// For SB_CTL `create` plays no part. For a window's bar the answer points into the pair held by
// the window's scrollBars, so it does not keep that state alive by itself.
ScrollState* FindScrollState(HWND hwnd, int bar, bool create) {
  if (bar == SB_CTL) return ScrollBarControlState(hwnd);
  if (bar != SB_HORZ && bar != SB_VERT) return nullptr;
  auto w = FindWindowObject(hwnd);
  if (!w) return nullptr;
  if (!w->scrollBars) {
    if (!create) return nullptr;
    w->scrollBars = std::make_shared<WindowScrollBars>();
  }
  ScrollState& s = bar == SB_VERT ? w->scrollBars->vertical : w->scrollBars->horizontal;
  // Both bars are made together, so `known` tells which one has been touched. Creating the
  // vertical bar leaves a read of the horizontal one with `create` false answering null.
  if (create) s.known = true;
  return s.known ? &s : nullptr;
}

bool IsVerticalBar(HWND hwnd, int bar) {
  if (bar == SB_CTL) return (GetWindowLongW(hwnd, GWL_STYLE) & SBS_VERT) != 0;
  return bar == SB_VERT;
}

RECT ScrollBarRect(HWND hwnd, int bar) {
  RECT client{};
  GetClientRect(hwnd, &client);
  if (bar == SB_CTL) return client;
  const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
  if (bar == SB_VERT && (style & WS_VSCROLL)) {
    // The bar lies just outside the client area: for a client 300 wide and a bar 17 wide it spans
    // 300 to 317.
    return RECT{client.right, 0, client.right + GetSystemMetrics(SM_CXVSCROLL), client.bottom};
  }
  if (bar == SB_HORZ && (style & WS_HSCROLL)) {
    return RECT{0, client.bottom, client.right, client.bottom + GetSystemMetrics(SM_CYHSCROLL)};
  }
  return RECT{0, 0, 0, 0};
}

int ShownScrollPos(const ScrollState& s) { return s.dragging ? s.trackPos : s.values.pos; }

ScrollLayout LayOutBar(HWND hwnd, int bar, const ScrollState& s) {
  // Disabling one arrow keeps the thumb; only both together remove it. The window's enabled state
  // counts for a control alone, not for a window's own bars.
  const bool enabled = (bar != SB_CTL || IsWindowEnabled(hwnd)) && s.arrowsDisabled != ESB_DISABLE_BOTH;
  const bool thumb = enabled && !ScrollsNothing(s.values);
  return LayOutScrollBar(ScrollBarRect(hwnd, bar), IsVerticalBar(hwnd, bar), s.values, ShownScrollPos(s), thumb);
}

void RedrawScrollBar(HWND hwnd, int bar) {
  if (bar == SB_CTL) {
    InvalidateRect(hwnd, nullptr, FALSE);
  } else {
    // A wParam of 1 asks for the entire frame to be repainted, not just a region.
    SendMessageW(hwnd, WM_NCPAINT, 1, 0);
  }
}

void SendScrollCode(HWND hwnd, int bar, WORD code, int pos) {
  const UINT message = IsVerticalBar(hwnd, bar) ? WM_VSCROLL : WM_HSCROLL;
  const bool thumb = code == SB_THUMBTRACK || code == SB_THUMBPOSITION;
  // The high word holds 16 bits, so position 65546 arrives as 10. A receiver with a larger range
  // can read the full value through GetScrollInfo with SIF_TRACKPOS.
  const WPARAM wParam = MAKEWPARAM(code, thumb ? static_cast<WORD>(pos) : 0);
  if (bar == SB_CTL) {
    if (HWND parent = GetParent(hwnd)) SendMessageW(parent, message, wParam, reinterpret_cast<LPARAM>(hwnd));
  } else {
    SendMessageW(hwnd, message, wParam, 0);
  }
}

int SetScrollState(HWND hwnd, int bar, ScrollState& s, const SCROLLINFO& info, bool redraw) {
  ApplyScrollInfo(s.values, info);
  // A change of position alone cannot alter whether there is something to scroll, so it skips the
  // enabling and showing.
  if (info.fMask & (SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL)) {
    const bool nothing = ScrollsNothing(s.values);
    const bool keepShown = (info.fMask & SIF_DISABLENOSCROLL) != 0;
    if (nothing && keepShown) {
      s.arrowsDisabled = ESB_DISABLE_BOTH;
      s.disabledForNoScroll = true;
    } else if (!nothing && s.disabledForNoScroll) {
      s.arrowsDisabled = ESB_ENABLE_BOTH;
      s.disabledForNoScroll = false;
    }
    if (bar != SB_CTL) ShowScrollBar(hwnd, bar, !nothing || keepShown);
  }
  if (redraw) RedrawScrollBar(hwnd, bar);
  // This is the position after clamping, which may differ from the one asked for.
  return s.values.pos;
}

void GetScrollState(const ScrollState& s, SCROLLINFO* info) {
  // Fields the mask does not name keep the caller's values.
  if (info->fMask & SIF_RANGE) {
    info->nMin = s.values.min;
    info->nMax = s.values.max;
  }
  if (info->fMask & SIF_PAGE) info->nPage = s.values.page;
  if (info->fMask & SIF_POS) info->nPos = s.values.pos;
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = ShownScrollPos(s);
}

bool EnableScrollStateArrows(HWND hwnd, int bar, ScrollState& s, UINT arrows) {
  arrows &= ESB_DISABLE_BOTH;
  if (s.arrowsDisabled == arrows) return false;
  s.arrowsDisabled = arrows;
  // An explicit change takes over from the automatic one, so a later SetScrollState does not undo
  // it. When the bits are already equal, the early return leaves this flag as it was.
  s.disabledForNoScroll = false;
  RedrawScrollBar(hwnd, bar);
  return true;
}

}  // namespace winapi::detail
