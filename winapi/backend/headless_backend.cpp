// The headless back end: windows exist only in memory and there are no outside events. Its
// clock is virtual for tests (it moves when a wait needs it to, or when a test advances it) or
// the real one for a program running without a display.
#include "winapi/backend/headless_backend.h"

#include <atomic>
#include <chrono>

#include "winapi/backend/backend.h"

namespace winapi::backend {

namespace {

class HeadlessBackend final : public Backend, public HeadlessControls {
 public:
  explicit HeadlessBackend(HeadlessClock clock)
      : virtual_clock_(clock == HeadlessClock::kVirtual) {}
  const char* Name() const override { return "headless"; }
  std::uint64_t NowMs() override {
    if (virtual_clock_) return now_.load();
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
  }
  bool ClockIsVirtual() const override { return virtual_clock_; }
  void AdvanceClockTo(std::uint64_t ms) override {
    if (!virtual_clock_) return;
    std::uint64_t cur = now_.load();
    while (ms > cur && !now_.compare_exchange_weak(cur, ms)) {
    }
  }
  SIZE ScreenSize() override { return screen_; }
  void SetScreenSize(SIZE size) override { screen_ = size; }
  HeadlessControls* Controls() override { return this; }
  void PlayWave(const std::optional<WaveData>& wave) override {
    if (!wave) {
      ++sounds_.stopped;
      return;
    }
    ++sounds_.started;
    sounds_.lastRate = wave->samplesPerSecond;
    sounds_.lastBytes = wave->samples.size();
  }
  SoundRecord Sounds() const override { return sounds_; }

 private:
  const bool virtual_clock_;
  SoundRecord sounds_;
  std::atomic<std::uint64_t> now_{1000};
  SIZE screen_{1920, 1080};
};

}  // namespace

std::unique_ptr<Backend> MakeHeadless(HeadlessClock clock) {
  return std::make_unique<HeadlessBackend>(clock);
}

}  // namespace winapi::backend
