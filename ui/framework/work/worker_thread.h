// Worker threads (`Utils::Thread`): a job (`Run`) on a thread of its own. The main thread
// keeps every window and the document model; a job reaches them only through a command
// centre (command_centre.h). Each job runs inside a failure frame of its own thread, so a
// failure raised in it ends the job and is kept for its owner; it never unwinds another
// thread's frames.
#pragma once

#include <cstdint>
#include <optional>
#include <thread>

#include "runtime/core/failure.h"
#include "ui/framework/work/signal.h"

namespace ui::framework::Utils {

class Thread {
 public:
  Thread();
  // Waits for a job still running to end: a thread cannot be stopped safely from outside,
  // so jobs poll a flag (a progress model's cancelled flag) to end early.
  virtual ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts the job; false when it is already running or the thread cannot be made.
  virtual bool Start();
  virtual void SetFlag(bool flag);
  // Waits for the job to end and releases its thread.
  virtual void Terminate();
  virtual bool IsRunning() const;
  virtual bool GetFlag() const;
  // True when the job ended within the wait (seconds; negative: no limit). A job that
  // already ended answers true at once; one never started answers false.
  virtual bool Wait(float seconds);
  virtual void Run() = 0;
  virtual void SpareHook1() {}
  virtual void SpareHook2() {}

  // The failure that ended the last run, if one did.
  std::optional<FailureRaised> RunFailure() const;

 private:
  void Entry();

  std::thread thread_;
  Signal ended_{true};
  bool flag_ = false;
  std::optional<FailureRaised> failure_;  // written by the job's thread before `ended_` is set
};

}  // namespace ui::framework::Utils
