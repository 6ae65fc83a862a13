// Timers without a window (`Utils::SystemTimer`): every interval the main thread's message
// loop fires the timer, a given number of times or until stopped. Main thread only.
#pragma once

#include <cstdint>

#include "ui/framework/work/invocation.h"
#include "winapi/win_types.h"

namespace ui::framework::Utils {

class SystemTimer {
 public:
  SystemTimer() = default;
  virtual ~SystemTimer();
  SystemTimer(const SystemTimer&) = delete;
  SystemTimer& operator=(const SystemTimer&) = delete;

  virtual float GetInterval() const { return interval_; }
  // Kept only when greater than 0.
  virtual void SetInterval(float seconds);
  // Fires `count` times (n > 0), once (0), or until Stop (negative). Nothing changes when
  // the window layer refuses the timer.
  virtual void Start(int32_t count);
  virtual void Stop();
  virtual int32_t GetRemaining() const { return remaining_; }
  virtual void Fire() {}
  // One period: counts down, stops at 0, then fires.
  virtual void Tick();

  bool IsRunning() const { return id_ != 0; }

 private:
  float interval_ = 0;
  int32_t remaining_ = 0;
  UINT_PTR id_ = 0;
};

// A timer whose Fire calls a method (no arguments) of a target, when both are set.
template <class T>
class Timer : public Invocation<T, SystemTimer> {
 public:
  void Fire() override { this->Call(); }
};

// The timer procedure of every system timer: ticks the timer registered under `id`.
void CALLBACK SystemTimerProc(HWND, UINT, UINT_PTR id, DWORD);
// Whether a timer is registered under `id`.
bool SystemTimerRegistered(UINT_PTR id);

}  // namespace ui::framework::Utils
