// The splash window: the program's picture with its version, build and notice drawn over it,
// shown while the program initialises and, waiting for a click or a key, as the About box.
// Nothing is shown when the picture (bitmap 1001) is missing or empty or the window cannot be
// made; the program goes on without it.
#pragma once

#include <string>

#include "winapi/gdi.h"
#include "winapi/user.h"

namespace app::shell {

// The text over the picture; the character 1 switches bold on and off.
std::u16string SplashText();

// Shows the splash; a modal showing hides the palettes and disables its owner until closed.
void ShowSplashWindow(bool modal);
// Closes it, first waiting for a click, key or close request when `modal` (a quit message
// that arrives meanwhile is posted again).
void CloseSplashWindow(bool modal);
bool SplashWindowShown();

// Draws `text` in runs from the rectangle's top left: character 1 switches between `font` and
// its bold form, a newline or a run passing the right edge goes on at the left edge of the
// next line, and nothing is drawn below the rectangle. Lines are as high as the font the
// context had before (height plus external leading). Nothing is drawn without a context,
// text or font.
void DrawSplashText(HDC dc, const std::u16string& text, const RECT& rect, HFONT font);

}  // namespace app::shell
