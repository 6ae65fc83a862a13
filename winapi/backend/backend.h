// The one small interface between the window layer and what shows its windows. Two back ends
// implement it: "headless" (windows live in memory only; tests drive input and the clock) and
// "sdl" (real top-level windows through SDL2). The layer picks one on first use: the variable
// QUILL_WINAPI_BACKEND ("headless" or "sdl") forces it; otherwise SDL is used when a display
// is present and SDL can open its video system, else headless. Nothing above winapi/ sees
// which one runs.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "winapi/sound.h"
#include "winapi/win_types.h"

namespace winapi::backend {

class HeadlessControls;
constexpr std::uint64_t kNoDeadline = UINT64_MAX;

class Backend {
 public:
  virtual ~Backend() = default;
  virtual const char* Name() const = 0;

  // Milliseconds since an arbitrary start (GetTickCount's clock).
  virtual std::uint64_t NowMs() = 0;

  // A back end with outside events (a display) owns the thread that opened it: that thread
  // waits through WaitForEvents, which returns when the deadline passes, Wake is called for
  // the thread, or outside input arrived (delivered through winapi/backend/input_router.h
  // before it returns). Called without any lock held. PollEvents delivers what is pending
  // without waiting. Other threads wait on their queue's condition variable.
  virtual bool OwnsEventsOf(DWORD thread) { return false; }
  virtual void WaitForEvents(std::uint64_t deadlineMs) {}
  virtual void PollEvents() {}
  // Any thread: a message was queued for that thread.
  virtual void Wake(DWORD thread) {}

  // A virtual clock does not run by itself: a wait with a deadline moves it to the deadline.
  virtual bool ClockIsVirtual() const { return false; }
  virtual void AdvanceClockTo(std::uint64_t ms) {}

  virtual SIZE ScreenSize() = 0;

  // Top-level windows, on the window's thread. The whole window's pixels (frame, caption and
  // menu bar included) are in the window's surface; Present is called after drawing into it
  // changed. Rectangles are window rectangles on the screen.
  virtual void TopLevelCreated(HWND hwnd) {}
  virtual void TopLevelDestroyed(HWND hwnd) {}
  virtual void TopLevelShown(HWND hwnd, bool visible) {}
  virtual void TopLevelPlaced(HWND hwnd, const RECT& windowOnScreen) {}
  virtual void TopLevelTitle(HWND hwnd) {}
  // The program made the top-level window the active one.
  virtual void TopLevelActivated(HWND hwnd) {}
  // The layered window's alpha changed (255 opaque).
  virtual void TopLevelOpacity(HWND hwnd, BYTE alpha) {}
  virtual void Present(HWND hwnd) {}
  virtual void CursorChanged(HCURSOR cursor) {}
  virtual void CaptureChanged(bool captured) {}

  // The system clipboard's text (UTF-8). The headless back end keeps it in memory.
  virtual std::string ClipboardText() { return clipboard_; }
  virtual void SetClipboardText(const std::string& text) { clipboard_ = text; }

  // Plays PCM samples without waiting, replacing what plays; nothing stops the sound. The
  // samples are copied before the call returns.
  virtual void PlayWave(const std::optional<WaveData>& wave) {}

  // The headless back end's extra controls; null for others.
  virtual HeadlessControls* Controls() { return nullptr; }

 private:
  std::string clipboard_;
};

// The back end in use, chosen on first call.
Backend& Current();
// Makes a headless back end chosen on first use keep real time instead of a virtual clock: the
// program itself asks for it, since nothing outside the process drives a virtual clock, which
// would run every timer at once, again and again, and never let the program wait when idle.
// Test programs leave it virtual.
void KeepRealTimeWhenHeadless();
// Replaces the back end (tests); the previous one is destroyed. Returns the new one.
Backend& Install(std::unique_ptr<Backend> backend);

// How the headless back end keeps time: a test drives a virtual clock (it moves only when a
// wait needs it to or the test advances it); a program with nothing to show its windows on
// runs on the real clock, so that its timers keep their periods and it waits when idle.
enum class HeadlessClock { kVirtual, kReal };
std::unique_ptr<Backend> MakeHeadless(HeadlessClock clock = HeadlessClock::kVirtual);
// Null when SDL cannot open its video system.
std::unique_ptr<Backend> MakeSdl();

}  // namespace winapi::backend
