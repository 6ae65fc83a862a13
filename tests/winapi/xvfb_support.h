// Pieces of the checks that run under xvfb-run through the SDL back end: switching to it and
// the message pump; the X display's screen read back is the tests' shared XScreen.
#pragma once

#include "tests/support/x_screen.h"
#include "winapi/win_types.h"

namespace winapi_test {

// Asks for the SDL back end; false (with a message naming `check`) when it could not start.
bool UseSdlBackend(const char* check);
// Dispatches the thread's messages for that long, waiting for more in between.
void PumpMessages(DWORD milliseconds);

using quill::testing::XScreen;

}  // namespace winapi_test
