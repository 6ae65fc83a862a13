#include "tests/winapi/xvfb_support.h"

#include <cstdio>
#include <cstdlib>

#include "winapi/backend/backend.h"
#include "winapi/user.h"

namespace winapi_test {

bool UseSdlBackend(const char* check) {
  setenv("QUILL_WINAPI_BACKEND", "sdl", 1);
  if (std::string(winapi::backend::Current().Name()) == "sdl") return true;
  std::fprintf(stderr, "%s: SDL could not open the display\n", check);
  return false;
}

void PumpMessages(DWORD milliseconds) {
  const DWORD start = GetTickCount();
  MSG msg;
  while (GetTickCount() - start < milliseconds) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

}  // namespace winapi_test
