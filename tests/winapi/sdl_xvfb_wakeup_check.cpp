// Windows come and go on an X display (run under xvfb-run) while another thread keeps posting
// to the window thread, each post waking it. A wake-up can be on its way to a window that is
// destroyed before the server handles it; the program must go on regardless, also once the
// video driver has ended (its connections report what was still pending as they close). Exit
// status 0 when every post arrived and the process is still running.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include <SDL.h>
#include <X11/Xlib.h>

#include "tests/winapi/xvfb_support.h"
#include "winapi/user.h"

namespace {

constexpr UINT kPing = WM_APP + 1;
constexpr int kWindows = 600;
// The protocol's SendEvent request (its header's names clash with the window layer's).
constexpr unsigned char kXSendEvent = 25;
std::atomic<long> gReceived{0};

}  // namespace

int main() {
  if (!winapi_test::UseSdlBackend("sdl_xvfb_wakeup_check")) return 1;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"WakeupCheck";
  if (RegisterClassExW(&wc) == 0) return 1;

  const DWORD windowThread = GetCurrentThreadId();
  std::atomic<bool> done{false};
  long posted = 0;
  std::thread poster([&] {
    while (!done.load()) {
      if (PostThreadMessageW(windowThread, kPing, 0, 0)) ++posted;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });

  MSG msg;
  auto drain = [&] {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == kPing) ++gReceived;
      DispatchMessageW(&msg);
    }
  };
  for (int i = 0; i < kWindows; ++i) {
    HWND hwnd = CreateWindowExW(0, u"WakeupCheck", u"Wake-up check", WS_POPUP | WS_VISIBLE, 20 + i % 50, 20, 120,
                                80, nullptr, nullptr, nullptr, nullptr);
    if (hwnd == nullptr) return 1;
    drain();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    drain();
    DestroyWindow(hwnd);
  }
  done = true;
  poster.join();
  // Every post is in the queue by now: nothing waits to be woken any more.
  drain();
  std::printf("%d windows; %ld posts, %ld received\n", kWindows, posted, gReceived.load());
  // The driver puts back the error handler it found when it ends: a lost wake-up that one of
  // its closing connections reports must still be ignored, not end the process.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  XErrorHandler handler = XSetErrorHandler(nullptr);
  XErrorEvent lostWakeup{};
  lostWakeup.type = 0;
  lostWakeup.error_code = BadWindow;
  lostWakeup.request_code = kXSendEvent;
  handler(nullptr, &lostWakeup);
  std::printf("a lost wake-up after the driver ended is ignored\n");
  const bool ok = gReceived.load() == posted;
  std::printf(ok ? "1 passed, 0 failed\n" : "0 passed, 1 failed\n");
  return ok ? 0 : 1;
}
