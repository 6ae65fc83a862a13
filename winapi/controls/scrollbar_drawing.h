// Drawing of scroll bars in the classic look, for scroll-bar controls and for the bars of a
// window's non-client area.
#pragma once

#include "winapi/controls/scroll_model.h"

namespace winapi::detail {

// How a bar looks: its values (nPos is where the thumb is drawn), the part held down, the
// disabled arrows (ESB_DISABLE_BOTH: the whole bar looks disabled), keyboard focus, and the
// brush of its track (null: the classic checker of the highlight and face colours).
struct ScrollBarLook {
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 100, 0, 0, 0};
  ScrollPart pressed = ScrollPart::None;
  UINT arrowsDisabled = ESB_ENABLE_BOTH;
  bool focused = false;
  HBRUSH track = nullptr;
};

// Draws a bar of the given orientation into `bar` (logical coordinates of `dc`).
void DrawScrollBar(HDC dc, const RECT& bar, bool vertical, const ScrollBarLook& look);

// Draws the bars a window shows (WS_HSCROLL, WS_VSCROLL) next to its client area, given as
// `client` in the coordinates of `dc`, with the square between them when it has both.
void DrawWindowScrollBars(HWND hwnd, HDC dc, const RECT& client);

}  // namespace winapi::detail
