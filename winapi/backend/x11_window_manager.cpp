#include "winapi/backend/x11_window_manager.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace winapi::backend {
namespace {

bool X11Handles(SDL_Window* window, Display** display, Window* x) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  *display = info.info.x11.display;
  *x = info.info.x11.window;
  return *display != nullptr && *x != 0;
}

// Whether a window manager announces itself: the root window names its check window. (The
// named window is not asked for: a request about a window gone would end in an X error.)
bool ManagerRuns(Display* display, Window root) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  Window named = 0;
  if (XGetWindowProperty(display, root, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
          Success &&
      data != nullptr) {
    if (type == XA_WINDOW && format == 32 && count == 1) named = *reinterpret_cast<Window*>(data);
    XFree(data);
  }
  return named != 0;
}

}  // namespace

bool ManagedWindowRect(SDL_Window* window, RECT* out) {
  Display* display = nullptr;
  Window x = 0;
  XWindowAttributes attributes;
  if (!X11Handles(window, &display, &x) || !XGetWindowAttributes(display, x, &attributes)) return false;
  if (!ManagerRuns(display, attributes.root)) return false;
  int left = 0, top = 0;
  Window child = 0;
  if (!XTranslateCoordinates(display, x, attributes.root, 0, 0, &left, &top, &child)) return false;
  *out = RECT{left, top, left + attributes.width, top + attributes.height};
  return true;
}

void MarkAsDialog(SDL_Window* window) {
  Display* display = nullptr;
  Window x = 0;
  if (!X11Handles(window, &display, &x)) return;
  const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
  Atom dialog = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  XChangeProperty(display, x, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&dialog), 1);
}

}  // namespace winapi::backend
