// Window services in Y-up 16.16 coordinates: where the mouse is in a window, moving a
// window on the screen while keeping it inside the MDI client's area, and the help hooks
// (context help is not offered in this configuration).
#pragma once

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

namespace ui::framework {

// The cursor in the window's client area (Y up); `out` is untouched when the window has no
// window-layer window.
void GetMouseInWindow(ObjRef window, FixedPoint* out);
// Moves the window's top-left corner to (x, y) in Y-up screen coordinates, first pulling it
// back inside the MDI client's area (its right edge, then its left; its top, then its bottom).
void MoveWindowOnScreen(ObjRef window, Fixed x, Fixed y);

void ShowContextHelp(ObjRef window, const char* title, const char* text);
// False: idle-time help tracking never runs.
bool HelpTrackingEnabled();

}  // namespace ui::framework
