// The live state of a scroll bar (a control's, or one of a window's own bars), and how the layer
// reaches a bar by window and kind (SB_CTL, SB_HORZ, SB_VERT).
#pragma once

#include "winapi/controls/scroll_model.h"

namespace winapi::detail {

struct ScrollState {
  ScrollValues values;
  UINT arrowsDisabled = ESB_ENABLE_BOTH;  // ESB_* bits
  bool disabledForNoScroll = false;      // disabled by SIF_DISABLENOSCROLL, enabled again by it
  ScrollPart pressed = ScrollPart::None;  // the part held down with the mouse
  bool dragging = false;                  // the thumb is being dragged
  int trackPos = 0;                       // the dragged thumb's position
  bool known = false;                     // a window's bar: set, or read while shown
};

// A window's own bars, kept with the window (made the first time a call touches them).
struct WindowScrollBars {
  ScrollState horizontal;
  ScrollState vertical;
};

// The state of a bar: a SCROLLBAR control's own (bar SB_CTL), or a window's bar, made on first
// use when `create` is set. Null for a window that is neither.
ScrollState* FindScrollState(HWND hwnd, int bar, bool create);
// True for a control's vertical bar (SBS_VERT) and for SB_VERT.
bool IsVerticalBar(HWND hwnd, int bar);
// The bar's rectangle in the client coordinates of `hwnd` (outside the client area for a
// window's own bars); empty when the window does not show that bar.
RECT ScrollBarRect(HWND hwnd, int bar);
// The position the bar shows: the track position while its thumb is dragged.
int ShownScrollPos(const ScrollState& s);
// The bar's layout in ScrollBarRect; no thumb while the bar is disabled or has nothing to scroll.
ScrollLayout LayOutBar(HWND hwnd, int bar, const ScrollState& s);
// Repaints the bar (a control's client area, or the window's frame).
void RedrawScrollBar(HWND hwnd, int bar);
// Sends WM_HSCROLL or WM_VSCROLL: a control's to its parent with its handle, a window's own to
// the window with lParam 0; `pos` goes in the high word for the thumb codes.
void SendScrollCode(HWND hwnd, int bar, WORD code, int pos);

// What SetScrollInfo and SBM_SETSCROLLINFO do to a bar: the values change and are clamped; a bar
// left with nothing to scroll is disabled (SIF_DISABLENOSCROLL) or, for a window's own bar,
// hidden, and a window's bar that has something to scroll again is shown. Answers the position.
int SetScrollState(HWND hwnd, int bar, ScrollState& s, const SCROLLINFO& info, bool redraw);
// Fills the parts of `info` its mask names; the track position is the position unless the thumb
// is being dragged.
void GetScrollState(const ScrollState& s, SCROLLINFO* info);
// Disables arrows (ESB_*); false when nothing changed.
bool EnableScrollStateArrows(HWND hwnd, int bar, ScrollState& s, UINT arrows);

// The SCROLLBAR class's procedure keeps a control's state; null for other windows.
ScrollState* ScrollBarControlState(HWND hwnd);

}  // namespace winapi::detail
