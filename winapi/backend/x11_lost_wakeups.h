// Keeps the program alive when a wake-up sent from another thread reaches a window that was
// destroyed meanwhile.
#pragma once

namespace winapi::backend {

// SDL wakes a thread waiting for events by sending an X client message to one of its windows
// over a second connection. When the window is destroyed before the server handles the send,
// the server answers BadWindow on that connection, and Xlib's default answer to an error is to
// end the process. This installs an error handler that ignores exactly that error and passes
// every other one to the handler that was there before. Call it before the X video driver
// starts: the driver chains its own handler to the one it finds and restores that one when it
// ends, before its connections close and report what is still pending. Harmless where the
// driver is not X.
void TolerateLostWakeups();

}  // namespace winapi::backend
