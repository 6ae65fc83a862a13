#include "winapi/backend/x11_lost_wakeups.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <mutex>

namespace winapi::backend {

namespace {

XErrorHandler previous_handler = nullptr;

int IgnoreLostWakeup(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return previous_handler != nullptr ? previous_handler(display, error) : 0;
}

}  // namespace

void TolerateLostWakeups() {
  static std::once_flag installed;
  std::call_once(installed, [] { previous_handler = XSetErrorHandler(&IgnoreLostWakeup); });
}

}  // namespace winapi::backend
