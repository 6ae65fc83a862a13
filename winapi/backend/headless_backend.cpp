// The headless back end: windows exist only in memory, the clock is virtual (it moves when a
// wait needs it to, or when a test advances it), and there are no outside events.
#include <atomic>

#include "winapi/backend/backend.h"
#include "winapi/backend/headless_backend.h"

namespace winapi::backend {

namespace {

class HeadlessBackend final : public Backend, public HeadlessControls {
 public:
  const char* Name() const override { return "headless"; }
  std::uint64_t NowMs() override { return now_.load(); }
  bool ClockIsVirtual() const override { return true; }
  void AdvanceClockTo(std::uint64_t ms) override {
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
  SoundRecord sounds_;
  std::atomic<std::uint64_t> now_{1000};
  SIZE screen_{1920, 1080};
};

}  // namespace

std::unique_ptr<Backend> MakeHeadless() { return std::make_unique<HeadlessBackend>(); }

}  // namespace winapi::backend
