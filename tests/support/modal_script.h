// Input for modal loops in headless tests: steps run one at a time whenever a dialog's loop
// waits for input; when they run out the loop ends the dialog as a user would (Cancel).
// Header only, for test programs that link the window layer.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "winapi/headless.h"

namespace quill_test {

class ModalScript {
 public:
  explicit ModalScript(std::vector<std::function<void()>> steps) : steps_(std::move(steps)) {
    winapi::headless::SetIdleHandler([this] {
      if (next_ >= steps_.size()) return false;
      steps_[next_++]();
      return true;
    });
  }
  ~ModalScript() { winapi::headless::SetIdleHandler(nullptr); }
  ModalScript(const ModalScript&) = delete;
  ModalScript& operator=(const ModalScript&) = delete;

 private:
  std::vector<std::function<void()>> steps_;
  std::size_t next_ = 0;
};

}  // namespace quill_test
