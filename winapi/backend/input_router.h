// Raw input from a back end (or a test) turned into window messages: hit testing, mouse
// activation, capture, double clicks, key state, and leave and hover tracking. Runs on the
// thread of the windows it addresses.
#pragma once

#include "winapi/win_types.h"

namespace winapi::input {

enum class Button { Left, Right, Middle };

void MouseMoveTo(POINT screen);
void MouseButton(Button button, bool down);
// delta in wheel units (120 per notch); horizontal for a tilt wheel.
void MouseWheel(int delta, bool horizontal);
void Key(int virtualKey, bool down);
// The keyboard layout changed: the active window hears WM_INPUTLANGCHANGE, and its default
// procedure passes it on to its children.
void KeyboardLayoutChanged();

}  // namespace winapi::input
