/*
 * Couples a flag with a condition variable under one mutex, so a Set cannot slip in between a
 * waiter's check and its sleep.
 */
#include "ui/framework/work/signal.h"

#include <chrono>

namespace ui::framework::Utils {

std::optional<uint32_t> WaitMilliseconds(float seconds) {
  // The self-comparison is true only for NaN, which also means no limit.
  if (seconds < 0 || seconds != seconds) return std::nullopt;
  const double ms = static_cast<double>(seconds) * 1000.0;
  // Checked before the cast, as converting an out-of-range double to an integer is undefined; 1.5
  // s gives 1500.
  if (ms >= 4294967296.0) return std::nullopt;
  return static_cast<uint32_t>(ms);
}

void Signal::Set() {
  {
    std::lock_guard lock(mutex_);
    set_ = true;
  }
  changed_.notify_all();
}

void Signal::Reset() {
  std::lock_guard lock(mutex_);
  set_ = false;
}

bool Signal::IsSet() const {
  std::lock_guard lock(mutex_);
  return set_;
}

bool Signal::Wait(std::optional<uint32_t> milliseconds) const {
  std::unique_lock lock(mutex_);
  if (!milliseconds) {
    changed_.wait(lock, [this] { return set_; });
    return true;
  }
  return changed_.wait_for(lock, std::chrono::milliseconds(*milliseconds), [this] { return set_; });
}

}  // namespace ui::framework::Utils
