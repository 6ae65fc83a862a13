// A signal that threads wait on: set or not, woken when set (the in-process form of a
// manual-reset event), and the rule that turns a wait in seconds into milliseconds.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

namespace ui::framework::Utils {

// Seconds × 1000, truncated; no limit (nullopt) for negative seconds or 2^32 ms and more.
std::optional<uint32_t> WaitMilliseconds(float seconds);

class Signal {
 public:
  explicit Signal(bool set) : set_(set) {}
  void Set();
  void Reset();
  bool IsSet() const;
  // True when the signal is set within the wait (at once when it is already set).
  bool Wait(std::optional<uint32_t> milliseconds) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool set_;
};

}  // namespace ui::framework::Utils
