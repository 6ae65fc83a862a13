// Helpers of the standard-control tests: making a control under a recording parent, and the
// notifications the parent heard from it.
#pragma once

#include <vector>

#include "winapi_test_support.h"
#include "winapi/windows.h"

namespace winapi_test {

inline HWND MakeControl(const char16_t* cls, const char16_t* text, DWORD style, int x, int y, int w, int h,
                        HWND parent, int id) {
  return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

// The WM_COMMAND notification codes `window` heard from the control with identifier `id`.
inline std::vector<int> CommandCodes(const std::string& window, int id) {
  std::vector<int> codes;
  for (const Seen& s : Recorder::Get().All()) {
    if (s.window == window && s.message == WM_COMMAND && LOWORD(s.wParam) == id) codes.push_back(HIWORD(s.wParam));
  }
  return codes;
}

}  // namespace winapi_test
