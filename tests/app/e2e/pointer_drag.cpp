/*
 * Plays a left-button drag through XTest: press, ten moves 40 ms apart, then release, with longer
 * pauses around them.
 */
#include "tests/app/e2e/pointer_drag.h"

#include <X11/extensions/XTest.h>

#include <chrono>
#include <thread>

namespace e2e {

void Drag(quill::testing::XScreen& screen, int x0, int y0, int x1, int y1) {
  const auto pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  screen.MoveTo(x0, y0);
  pause(150);
  XTestFakeButtonEvent(screen.display(), 1, True, CurrentTime);
  XFlush(screen.display());
  for (int step = 1; step <= 10; ++step) {
    pause(40);
    // Multiplying before dividing makes step 10 land exactly on (x1, y1); from 0 to 25, step 3
    // gives 7.
    screen.MoveTo(x0 + (x1 - x0) * step / 10, y0 + (y1 - y0) * step / 10);
  }
  pause(150);
  XTestFakeButtonEvent(screen.display(), 1, False, CurrentTime);
  XFlush(screen.display());
}

}  // namespace e2e
