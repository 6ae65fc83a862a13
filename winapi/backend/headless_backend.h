// Controls that only the headless back end offers (tests reach them through winapi/headless.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "winapi/win_types.h"

namespace winapi::backend {

// What the headless back end was asked to play: it is silent, so tests read this instead.
struct SoundRecord {
  int started = 0;
  int stopped = 0;
  std::uint32_t lastRate = 0;
  std::size_t lastBytes = 0;
};

class HeadlessControls {
 public:
  virtual ~HeadlessControls() = default;
  virtual void SetScreenSize(SIZE size) = 0;
  virtual SoundRecord Sounds() const = 0;
};

}  // namespace winapi::backend
