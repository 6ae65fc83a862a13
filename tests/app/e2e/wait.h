// Waiting in the end-to-end tests. A road waits for what its next step needs (a window that
// comes or goes, a part of the screen that changes or comes to rest, a file that appears),
// polled up to a deadline, so that a slow or loaded machine makes a road longer, never wrong.
// Where the program shows nothing the test could watch for, a road settles for a moment.
#pragma once

#include <functional>
#include <vector>

#include "tests/support/x_screen.h"

namespace e2e {

inline constexpr int kPollMs = 50;
// How long a part of the screen shows the same pixels once the program is done drawing it, and
// how long a road waits for a part of the screen to be drawn anew.
inline constexpr int kStillMs = 500, kRedrawMs = 10000;

// Polls `condition` every `step_ms` until it holds, at most `deadline_ms`; whether it held.
bool WaitUntil(const std::function<bool()>& condition, int deadline_ms, int step_ms = kPollMs);

// A moment for input whose effect the program shows nowhere a test can watch: a menu opened
// from the keyboard before its item is chosen, a click that only moves the focus, keys typed
// into a field that a later step reads. The program reads input in the order it was sent and
// hands each key to the window that has the focus as the key is read, so such a moment only
// spares the program a burst; what a road checks it waits for with WaitUntil.
void Settle(int ms);

// A rectangle of the screen, in screen pixels.
struct ScreenArea {
  int x = 0, y = 0, width = 0, height = 0;
};

// The area's pixels from a new picture of the screen; empty when the screen cannot be read.
std::vector<unsigned long> AreaPixels(quill::testing::XScreen& screen, ScreenArea area);
// Waits at most `deadline_ms` until the area shows something other than `before`.
bool WaitForAreaChange(quill::testing::XScreen& screen, ScreenArea area,
                       const std::vector<unsigned long>& before, int deadline_ms = kRedrawMs);
// Waits at most `deadline_ms` until the area has shown the same pixels for `still_ms`: the
// program done painting it.
bool WaitForStillArea(quill::testing::XScreen& screen, ScreenArea area, int still_ms = kStillMs,
                      int deadline_ms = kRedrawMs);
// Waits until the area shows something other than `before` (read before the input that
// changes it) and has then come to rest, each at most `deadline_ms`.
bool WaitForRedrawnArea(quill::testing::XScreen& screen, ScreenArea area,
                        const std::vector<unsigned long>& before, int deadline_ms = kRedrawMs);

}  // namespace e2e
