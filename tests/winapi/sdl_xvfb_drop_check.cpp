// A file dropped on a real window by another X client (the XDND protocol, spoken here as a file
// manager would) reaches the window as WM_DROPFILES with its full path, through SDL's drop
// events; and the installed font families are listed on the display as they are headless.
// Run under xvfb-run; exit status 0 when both hold.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <unistd.h>

#include "tests/winapi/xvfb_support.h"
#include "winapi/font_enumeration.h"
#include "winapi/shell_drop.h"
#include "winapi/user.h"

namespace {

constexpr int kLeft = 120, kTop = 90, kWidth = 240, kHeight = 160;
std::string gDropped;

LRESULT DropProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DROPFILES) {
    auto drop = reinterpret_cast<HDROP>(wParam);
    char path[4096] = {};
    if (DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0) == 1) DragQueryFileA(drop, 0, path, sizeof path);
    gDropped = path;
    DragFinish(drop);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

int CountFamily(const LOGFONTA* font, const TEXTMETRICA*, DWORD, LPARAM lParam) {
  if (std::strcmp(font->lfFaceName, "DejaVu Sans") == 0) ++*reinterpret_cast<int*>(lParam);
  return 1;
}

// The drag source: owns the XDND selection and answers the target's request for the file list.
class DragSource {
 public:
  explicit DragSource(Display* display) : d_(display) {
    source_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, 1, 1, 0, 0, 0);
    for (auto [atom, name] : {std::pair{&aware_, "XdndAware"}, {&enter_, "XdndEnter"}, {&position_, "XdndPosition"},
                              {&status_, "XdndStatus"}, {&drop_, "XdndDrop"}, {&finished_, "XdndFinished"},
                              {&selection_, "XdndSelection"}, {&copy_, "XdndActionCopy"}, {&uriList_, "text/uri-list"}}) {
      *atom = XInternAtom(d_, name, False);
    }
    XSetSelectionOwner(d_, selection_, source_, CurrentTime);
  }
  ~DragSource() { XDestroyWindow(d_, source_); }

  // The XDND-aware top-level window under a root point, or 0.
  Window TargetAt(int x, int y) {
    XWarpPointer(d_, None, DefaultRootWindow(d_), 0, 0, 0, 0, x, y);
    Window root, child = 0;
    int rx, ry, wx, wy;
    unsigned mask;
    XQueryPointer(d_, DefaultRootWindow(d_), &root, &child, &rx, &ry, &wx, &wy, &mask);
    if (child == 0) return 0;
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    XGetWindowProperty(d_, child, aware_, 0, 1, False, AnyPropertyType, &type, &format, &items, &after, &data);
    if (data != nullptr) XFree(data);
    return items == 1 ? child : 0;
  }

  void Send(Window target, Atom type, long l1, long l2, long l3, long l4) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = target;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(source_);
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(d_, target, False, NoEventMask, &e);
    XFlush(d_);
  }

  // Drops the URI list at (x, y); true once the target said it finished.
  bool Drop(Window target, int x, int y, const std::string& uris) {
    Send(target, enter_, 5L << 24, static_cast<long>(uriList_), 0, 0);
    Send(target, position_, 0, (static_cast<long>(x) << 16) | y, CurrentTime, static_cast<long>(copy_));
    for (int tries = 0; tries < 200; ++tries) {
      winapi_test::PumpMessages(20);
      while (XPending(d_) > 0) {
        XEvent e;
        XNextEvent(d_, &e);
        if (e.type == ClientMessage && e.xclient.message_type == status_) {
          Send(target, drop_, 0, CurrentTime, 0, 0);
        } else if (e.type == SelectionRequest) {
          Answer(e.xselectionrequest, uris);
        } else if (e.type == ClientMessage && e.xclient.message_type == finished_) {
          return true;
        }
      }
    }
    return false;
  }

 private:
  void Answer(const XSelectionRequestEvent& request, const std::string& uris) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = None;
    if (request.target == uriList_) {
      XChangeProperty(d_, request.requestor, request.property, uriList_, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(uris.data()), static_cast<int>(uris.size()));
      reply.xselection.property = request.property;
    }
    XSendEvent(d_, request.requestor, False, NoEventMask, &reply);
    XFlush(d_);
  }

  Display* d_;
  Window source_ = 0;
  Atom aware_, enter_, position_, status_, drop_, finished_, selection_, copy_, uriList_;
};

}  // namespace

int main() {
  if (!winapi_test::UseSdlBackend("sdl_xvfb_drop_check")) return 1;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = DropProc;
  wc.lpszClassName = u"XvfbDropCheck";
  if (RegisterClassExW(&wc) == 0) return 1;
  HWND hwnd = CreateWindowExW(WS_EX_ACCEPTFILES, u"XvfbDropCheck", u"Drop here", WS_POPUP | WS_VISIBLE, kLeft, kTop,
                              kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
  if (hwnd == nullptr) return 1;
  winapi_test::XScreen screen;
  if (!screen.open()) {
    std::fprintf(stderr, "sdl_xvfb_drop_check: no X display\n");
    return 1;
  }
  // A real file with a space in its name: the URI escapes it, the path must not.
  char folder[] = "/tmp/quill-drop-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  const std::string path = std::string(folder) + "/dropped font.ttf";
  std::ofstream(path) << "font";
  const std::string uri = std::string("file://") + folder + "/dropped%20font.ttf\r\n";

  DragSource source(screen.display());
  Window target = 0;
  for (int tries = 0; tries < 100 && target == 0; ++tries) {
    winapi_test::PumpMessages(50);
    target = source.TargetAt(kLeft + 40, kTop + 40);
  }
  const bool finished = target != 0 && source.Drop(target, kLeft + 40, kTop + 40, uri);
  for (int tries = 0; tries < 50 && gDropped.empty(); ++tries) winapi_test::PumpMessages(20);
  std::remove(path.c_str());
  rmdir(folder);

  LOGFONTA lf{};
  lf.lfCharSet = ANSI_CHARSET;
  int dejaVu = 0;
  EnumFontFamiliesExA(nullptr, &lf, CountFamily, reinterpret_cast<LPARAM>(&dejaVu), 0);
  DestroyWindow(hwnd);

  std::printf("target %lx, drop %s, WM_DROPFILES path \"%s\"; DejaVu Sans listed %d time(s)\n",
              static_cast<unsigned long>(target), finished ? "finished" : "not finished", gDropped.c_str(), dejaVu);
  const bool ok = gDropped == path && dejaVu == 1;
  std::printf(ok ? "1 passed, 0 failed\n" : "0 passed, 1 failed\n");
  return ok ? 0 : 1;
}
