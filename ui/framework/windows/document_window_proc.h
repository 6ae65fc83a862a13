// The window procedure of the framework's document windows ("MDOCUMENT", "FONTWIN",
// "METRICWIN", "BITMAPWIN"): it paints the window from its canvas, and turns sizing,
// activation, keys, mouse and scroll-bar messages into messages to the window object read
// from slot 0; everything else goes to the default MDI child procedure.
#pragma once

#include "runtime/core/object.h"
#include "winapi/win_types.h"

namespace ui::framework {

// The key value `_MWinKeyDown` gets for a virtual key handled as an editing key (Backspace,
// Tab, Enter, End, Home, the arrows, Delete): the code + 0x1000; 0 for any other key.
int32_t EditingKeyValue(WPARAM virtualKey);

LRESULT CALLBACK MDIChildProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT MDIChildMouseInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Hands a scroll-bar message (bar 0 horizontal, 1 vertical) to the window's scroll view.
void ForwardScroll(ObjRef window, int bar, WPARAM wParam, LPARAM lParam);

}  // namespace ui::framework
