// Ends the program at once when its X display goes away.
#pragma once

namespace winapi::backend {

// Xlib's default answer to a lost connection (the server killed or the session ended) is to
// print a line and call exit(), which runs the program's static destructors; the back end's
// then shuts the video driver down, whose requests wait for ever for a server that is gone,
// leaving a process that spins with no display. This installs an answer that prints the same
// line and ends the process without running destructors: with the display gone there is no
// one to ask about unsaved work and nothing left to tidy that the system does not. Call it
// before the X video driver starts. Harmless where the driver is not X.
void EndWhenTheDisplayIsLost();

}  // namespace winapi::backend
