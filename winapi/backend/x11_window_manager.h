// What a window manager is told about a window beyond what SDL says, and where it really put
// the window: that may differ from what the program asked for (a maximised frame kept inside
// the screen, a window it sizes itself), and SDL does not always say so.
#pragma once

#include <SDL.h>

#include "winapi/win_types.h"

namespace winapi::backend {

// The SDL window's rectangle on the screen as the X server has it now, while a window manager
// runs (one that announces itself on the root window); false without one, when the window is
// not an X window, or when the server did not answer. Without a manager the program's own
// rectangle stands.
bool ManagedWindowRect(SDL_Window* window, RECT* out);

// Gives the window the dialog window type, before it is first shown: a window manager then
// shows a dialog or an alert at its own size above its owner, where it would take the whole
// screen for a plain window (SDL knows no dialog type). Nothing when it is not an X window.
void MarkAsDialog(SDL_Window* window);

}  // namespace winapi::backend
