// Controls that only the headless back end offers (tests reach them through winapi/headless.h).
#pragma once

#include "winapi/win_types.h"

namespace winapi::backend {

class HeadlessControls {
 public:
  virtual ~HeadlessControls() = default;
  virtual void SetScreenSize(SIZE size) = 0;
};

}  // namespace winapi::backend
