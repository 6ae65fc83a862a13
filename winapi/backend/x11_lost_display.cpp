#include "winapi/backend/x11_lost_display.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

namespace winapi::backend {

namespace {

int EndAtOnce(Display* display) {
  const char* name = display != nullptr ? DisplayString(display) : nullptr;
  std::fprintf(stderr, "X connection to %s broken (explicit kill or server shutdown).\n",
               name != nullptr ? name : "the display");
  std::fflush(nullptr);
  _exit(1);
}

}  // namespace

void EndWhenTheDisplayIsLost() {
  static std::once_flag installed;
  std::call_once(installed, [] { XSetIOErrorHandler(&EndAtOnce); });
}

}  // namespace winapi::backend
