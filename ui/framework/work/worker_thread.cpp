/*
 * Runs a job on a std::thread and keeps its outcome: ended_ tells whether the job is over and
 * failure_ what it raised, until the next Start.
 */
#include "ui/framework/work/worker_thread.h"

#include <system_error>

namespace ui::framework::Utils {

Thread::Thread() = default;

Thread::~Thread() { Terminate(); }

bool Thread::Start() {
  if (IsRunning()) return false;
  // A finished thread stays joinable until joined, and assigning over it would end the process.
  if (thread_.joinable()) thread_.join();
  failure_.reset();
  // Reset before the thread exists, or the Set of a quick job could be undone.
  ended_.Reset();
  try {
    thread_ = std::thread([this] { Entry(); });
  } catch (const std::system_error&) {
    ended_.Set();
    return false;
  }
  return true;
}

void Thread::Entry() {
  TryWithFrame([this] { Run(); },
               [this](int16_t code, int32_t extra) { failure_ = FailureRaised{code, extra}; });
  // Set after failure_ is stored, so a thread that sees the job ended reads a complete failure.
  ended_.Set();
}

void Thread::SetFlag(bool flag) { flag_ = flag; }

void Thread::Terminate() {
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

bool Thread::IsRunning() const { return !ended_.IsSet(); }

bool Thread::GetFlag() const { return flag_; }

bool Thread::Wait(float seconds) {
  if (!thread_.joinable()) return false;
  return ended_.Wait(WaitMilliseconds(seconds));
}

std::optional<FailureRaised> Thread::RunFailure() const {
  if (IsRunning()) return std::nullopt;
  return failure_;
}

}  // namespace ui::framework::Utils
