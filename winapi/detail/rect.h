// Rectangle helpers used inside the window layer.
#pragma once

#include "winapi/win_types.h"

namespace winapi::detail {

inline bool RectEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

inline void ShiftRect(RECT& r, LONG dx, LONG dy) {
  r.left += dx;
  r.right += dx;
  r.top += dy;
  r.bottom += dy;
}

}  // namespace winapi::detail
