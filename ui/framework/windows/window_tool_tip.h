// The tool tip every framework window owns: made with the window, told of the window's mouse
// moves and clicks, and asking the window for its text, which the view under the mouse gives.
#pragma once

#include "runtime/core/object.h"
#include "winapi/win_types.h"

struct NMTTDISPINFOW;

namespace ui::framework {

// A "tooltips_class32" popup owned by the window: topmost, 1 s before a tip shows and before
// the next one replaces it, active.
HWND MakeWindowToolTip(HWND owner);
// Hands one mouse message of the window to its tool tip (TTM_RELAYEVENT).
void RelayToToolTip(HWND tip, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// TTN_GETDISPINFOW: the help text of the view under the mouse, when its class has one.
void ShowToolTipText(ObjRef window, NMTTDISPINFOW* request);

}  // namespace ui::framework
