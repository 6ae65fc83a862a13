// A tooltip that shows one text anywhere over a window's client area: a topmost tooltip
// window owned by the window, showing after a second, with the text as it stands (no
// mnemonic prefixes) also while the window is inactive.
#pragma once

#include <string_view>

#include "winapi/win_types.h"

namespace fontwindow {

// The tooltip window, or null without a window or a text, or when it cannot be made.
HWND AddToolTip(HWND window, const char16_t* text);
// Frees the tooltip's font, if it has one, and the tooltip.
void DestroyToolTip(HWND tooltip);

}  // namespace fontwindow
