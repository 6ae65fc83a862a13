// A document window that is shown and then activated at once would have its frame painted
// twice: inactive as it appears, then active as the activation redraws the caption. While such
// a window is shown its frame paint is held back, so that the activation paints it once; a
// frame left unpainted when the window was not activated after all is painted at the end.
#pragma once

#include "winapi/win_types.h"

namespace ui::framework {

// Shows the window (SW_SHOW) with its frame paint held back.
void ShowWithFramePaintHeld(HWND hwnd);
// The window procedure asks before painting the frame: true when the paint is held back now.
// A paint made after the show lets the held one go.
bool FramePaintHeld(HWND hwnd);
// Ends the hold after the activation: paints the frame when a paint was held back and none
// was made since.
void PaintHeldFrame(HWND hwnd);

}  // namespace ui::framework
