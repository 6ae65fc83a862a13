// A scroll bar held down with the mouse: arrows and page areas repeat while held, the thumb
// follows the mouse (SB_THUMBTRACK) and is dropped (SB_THUMBPOSITION), and SB_ENDSCROLL ends
// it. The same tracking serves scroll-bar controls and a window's own bars; while it runs the
// window has the capture and its mouse input and repeat timer go to the tracking instead of
// its procedure.
#pragma once

#include "winapi/win_types.h"

namespace winapi::detail {

// A press at `point` (client coordinates of `hwnd`) on bar `bar` (SB_CTL, SB_HORZ, SB_VERT).
void BeginScrollTracking(HWND hwnd, int bar, POINT point);
// Called for each message dispatched: true when the tracking took it.
bool ScrollTrackingTakes(const MSG& msg);
// Stops tracking a window's bars without notifications (the window is going away).
void ForgetScrollTracking(HWND hwnd);

}  // namespace winapi::detail
