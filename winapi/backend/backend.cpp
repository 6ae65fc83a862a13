/*
 * Holds the process's one back end in a slot that Current fills on demand and Install overwrites.
 * One mutex guards the slot, but not the use of the back end it returns.
 */
#include "winapi/backend/backend.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace winapi::backend {

namespace {
std::unique_ptr<Backend>& Slot() {
  static std::unique_ptr<Backend> slot;
  return slot;
}
std::mutex& SlotMutex() {
  static std::mutex m;
  return m;
}

HeadlessClock& ChosenHeadlessClock() {
  static HeadlessClock clock = HeadlessClock::kVirtual;
  return clock;
}

std::unique_ptr<Backend> Choose() {
  const char* forced = std::getenv("QUILL_WINAPI_BACKEND");
  if (forced != nullptr && std::strcmp(forced, "headless") == 0)
    return MakeHeadless(ChosenHeadlessClock());
  const bool display = std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
  // A forced "sdl" is tried even without a display variable, while any other forced value ends in
  // headless.
  if ((forced != nullptr && std::strcmp(forced, "sdl") == 0) || (forced == nullptr && display)) {
    if (auto sdl = MakeSdl()) return sdl;
    std::fprintf(stderr, "quill: no display could be opened; windows are kept in memory\n");
  }
  return MakeHeadless(ChosenHeadlessClock());
}
}  // namespace

// Choose reads this setting when it makes the back end, so one that exists already keeps its
// clock.
void KeepRealTimeWhenHeadless() {
  ChosenHeadlessClock() = HeadlessClock::kReal;
}

Backend& Current() {
  std::lock_guard lock(SlotMutex());
  auto& slot = Slot();
  if (!slot) slot = Choose();
  return *slot;
}

// References obtained earlier from Current dangle after this.
Backend& Install(std::unique_ptr<Backend> backend) {
  std::lock_guard lock(SlotMutex());
  Slot() = std::move(backend);
  return *Slot();
}

}  // namespace winapi::backend
