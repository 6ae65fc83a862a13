// Small helpers over dialog windows: invisible layout dialogs whose item rectangles other
// code takes, and item rectangles in screen pixels or as framework rectangles.
#pragma once

#include "runtime/numeric/rect.h"
#include "winapi/win_types.h"

namespace ui::platform {

// Creates dialog resource `id` over the desktop, without a dialog procedure and hidden.
HWND CreateModelessDialog(int id);
void DestroyWindowHandle(HWND window);
// The item's window rectangle in screen pixels; false when there is no such item.
bool GetDlgItemScreenRect(RECT* out, HWND dialog, int item);
// The item's screen rectangle as a 16.16 rectangle with the vertical axis turned upward
// against the dialog window's height H: (left, H - top, right, H - bottom).
bool DialogItemFrame(Rect* out, HWND dialog, int item);

}  // namespace ui::platform
