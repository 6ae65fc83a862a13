/*
 * Turns waiting for the screen into polling: WaitUntil repeats a condition up to a deadline, and
 * the area waits give it conditions that compare new pixels with earlier ones. A screen that
 * cannot be read yields an empty list, which counts neither as a change nor as stillness.
 */
#include "tests/app/e2e/wait.h"

#include <chrono>
#include <thread>

namespace e2e {

using Clock = std::chrono::steady_clock;

bool WaitUntil(const std::function<bool()>& condition, int deadline_ms, int step_ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(deadline_ms);
  for (;;) {
    // Tested before the clock, so the condition runs at least once, even with a deadline of 0.
    if (condition()) return true;
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(step_ms));
  }
}

void Settle(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::vector<unsigned long> AreaPixels(quill::testing::XScreen& screen, ScreenArea area) {
  std::vector<unsigned long> pixels;
  if (!screen.Grab()) return pixels;
  pixels.reserve(static_cast<size_t>(area.width) * static_cast<size_t>(area.height));
  for (int y = area.y; y < area.y + area.height; ++y)
    for (int x = area.x; x < area.x + area.width; ++x) pixels.push_back(screen.Pixel(x, y));
  return pixels;
}

bool WaitForAreaChange(quill::testing::XScreen& screen, ScreenArea area,
                       const std::vector<unsigned long>& before, int deadline_ms) {
  return WaitUntil(
      [&] {
        const std::vector<unsigned long> now = AreaPixels(screen, area);
        return !now.empty() && now != before;
      },
      deadline_ms);
}

bool WaitForStillArea(quill::testing::XScreen& screen, ScreenArea area, int still_ms,
                      int deadline_ms) {
  std::vector<unsigned long> last = AreaPixels(screen, area);
  auto since = Clock::now();
  return WaitUntil(
      [&] {
        std::vector<unsigned long> now = AreaPixels(screen, area);
        // A difference restarts the count: with still_ms 500, a change seen at 300 ms puts success
        // at 800 ms or later.
        if (now.empty() || now != last) {
          last = std::move(now);
          since = Clock::now();
          return false;
        }
        return Clock::now() - since >= std::chrono::milliseconds(still_ms);
      },
      deadline_ms);
}

bool WaitForRedrawnArea(quill::testing::XScreen& screen, ScreenArea area,
                        const std::vector<unsigned long>& before, int deadline_ms) {
  // The change must come first: the area is also still before the redraw begins, so waiting for
  // rest alone could accept the old picture.
  return WaitForAreaChange(screen, area, before, deadline_ms) &&
         WaitForStillArea(screen, area, kStillMs, deadline_ms);
}

}  // namespace e2e
