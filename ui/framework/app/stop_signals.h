// Ending the program from outside: SIGTERM, SIGINT and SIGHUP ask the editor to quit the way
// File ▸ Exit does, so that unsaved documents are asked about rather than lost. The signal
// handler does nothing but write the signal's number into a pipe (the one thing it may do
// safely); a watching thread reads the pipe and hands each request on to `request`, which
// posts it to the main thread's queue. The previous handlers come back when the watch ends.
#pragma once

#include <functional>
#include <memory>
#include <thread>

namespace ui::framework {

class StopSignalWatch {
 public:
  // Starts watching; null when the pipe or a handler cannot be set up (the signals then keep
  // their previous handlers). Only one watch may exist at a time.
  static std::unique_ptr<StopSignalWatch> Start(std::function<void(int signal)> request);
  ~StopSignalWatch();
  StopSignalWatch(const StopSignalWatch&) = delete;
  StopSignalWatch& operator=(const StopSignalWatch&) = delete;

 private:
  StopSignalWatch() = default;
  void Watch();

  std::function<void(int)> request_;
  std::thread watcher_;
};

}  // namespace ui::framework
