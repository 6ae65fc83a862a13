/*
 * Lets a test look at and operate a running program through the X server, as a user at the screen
 * would. The constructor opens the connection and records the root window and its size, which the
 * other methods build on. Grab takes a picture of the whole screen, and Pixel and SavePng read
 * that stored picture, not the live screen. Window searches walk the tree below the root and keep
 * only viewable windows. Input goes through the XTest extension, with each action flushed and
 * followed by a short sleep to give the program time to react.
 */
#include "tests/support/x_screen.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <cairo.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <thread>

namespace quill::testing {
namespace {

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The program under test makes and destroys windows while the checks walk the window tree:
// a window gone between two requests is an expected answer, not the end of the check.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

XScreen::XScreen() {
  // A connection refused for a moment (the server still closing a program's connections) is
  // tried again; no display at all stays a failure.
  const bool named = std::getenv("DISPLAY") != nullptr;
  // With DISPLAY set, 30 attempts with 100 ms after each failure allow about three seconds;
  // without it there is a single attempt.
  for (int attempt = 0; attempt < (named ? 30 : 1) && display_ == nullptr; ++attempt) {
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) Sleep(100);
  }
  if (display_ == nullptr) return;
  // The handler applies to the whole process, not just this connection. Xlib's default handler
  // would exit the test on the first error.
  XSetErrorHandler(IgnoreXErrors);
  root_ = DefaultRootWindow(display_);
  XWindowAttributes attributes;
  XGetWindowAttributes(display_, root_, &attributes);
  width_ = attributes.width;
  height_ = attributes.height;
  int event, error, major, minor;
  xtest_ = XTestQueryExtension(display_, &event, &error, &major, &minor) != 0;
}

XScreen::~XScreen() {
  if (image_ != nullptr) XDestroyImage(image_);
  if (display_ != nullptr) XCloseDisplay(display_);
}

bool XScreen::Grab() {
  if (display_ == nullptr) return false;
  // The old picture is freed first, so after a failed grab there is none, and Pixel and SavePng
  // report that instead of showing stale content.
  if (image_ != nullptr) XDestroyImage(image_);
  image_ = XGetImage(display_, root_, 0, 0, static_cast<unsigned>(width_), static_cast<unsigned>(height_),
                     AllPlanes, ZPixmap);
  return image_ != nullptr;
}

unsigned long XScreen::Pixel(int x, int y) const {
  // Real colours are masked to 24 bits, so this value cannot be mistaken for one.
  if (image_ == nullptr || x < 0 || y < 0 || x >= width_ || y >= height_) return 0xFFFFFFFF;
  return XGetPixel(image_, x, y) & 0xFFFFFF;
}

bool XScreen::SavePng(const std::string& path) const {
  if (image_ == nullptr) return false;
  cairo_surface_t* png = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
  auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(png));
  // Cairo gives the stride in bytes; dividing by 4 turns it into 32-bit pixels, and it may exceed
  // the width.
  const int stride = cairo_image_surface_get_stride(png) / 4;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) data[y * stride + x] = static_cast<std::uint32_t>(Pixel(x, y));
  }
  // Cairo must be told that the pixels were changed behind its back before it reads them.
  cairo_surface_mark_dirty(png);
  const bool ok = cairo_surface_write_to_png(png, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(png);
  return ok;
}

std::string XScreen::Title(Window w) {
  // The UTF-8 _NET_WM_NAME first (SDL sets it), else the plain WM_NAME.
  const Atom netName = XInternAtom(display_, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string title;
  // The length counts 32-bit units, so up to 16384 bytes of title are read. A missing or empty
  // property falls through to WM_NAME.
  if (XGetWindowProperty(display_, w, netName, 0, 4096, False, utf8, &type, &format, &count, &after, &data) ==
          Success &&
      data != nullptr) {
    title.assign(reinterpret_cast<const char*>(data), count);
    XFree(data);
    if (!title.empty()) return title;
  }
  char* name = nullptr;
  if (XFetchName(display_, w, &name) && name != nullptr) {
    title = name;
    XFree(name);
  }
  return title;
}

// Goes depth first, adding a window before its descendants. The server lists siblings from bottom
// to top, so later entries among siblings lie higher on the screen. The starting window itself is
// not tested, and a window that has vanished meanwhile just ends its branch.
void XScreen::CollectWindows(Window w, const std::function<bool(Window)>& wanted, std::vector<Window>& found) {
  Window rootReturn, parent;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display_, w, &rootReturn, &parent, &children, &count)) return;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable && wanted(children[i])) {
      found.push_back(children[i]);
    }
    CollectWindows(children[i], wanted, found);
  }
  if (children != nullptr) XFree(children);
}

std::vector<Window> XScreen::FindWindows(const std::string& text) {
  std::vector<Window> found;
  // The match is a case-sensitive substring, so an empty text finds every viewable window, even
  // untitled ones.
  if (display_ != nullptr)
    CollectWindows(root_, [&](Window w) { return Title(w).find(text) != std::string::npos; }, found);
  return found;
}

std::vector<Window> XScreen::FindWindowsOfType(const std::string& type) {
  std::vector<Window> found;
  if (display_ == nullptr) return found;
  const Atom property = XInternAtom(display_, "_NET_WM_WINDOW_TYPE", False);
  const Atom wanted = XInternAtom(display_, type.c_str(), False);
  CollectWindows(
      root_,
      [&](Window w) {
        Atom actual;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        bool match = false;
        if (XGetWindowProperty(display_, w, property, 0, 16, False, XA_ATOM, &actual, &format, &count, &after,
                               &data) == Success &&
            data != nullptr) {
          // Xlib delivers 32-bit property items as an array of long, which has the width of Atom
          // even where long is 64 bits.
          const auto* atoms = reinterpret_cast<const Atom*>(data);
          // A window may list several types in order of preference; a match on any of them counts.
          for (unsigned long i = 0; i < count && !match; ++i) match = atoms[i] == wanted;
          XFree(data);
        }
        return match;
      },
      found);
  return found;
}

Window XScreen::WaitForWindow(const std::string& text, int ms) {
  // Only the sleeps are counted, not the time the searches take. With ms = 100 the search runs at
  // 0, 50 and 100, and with ms = 0 it still runs once.
  for (int waited = 0; waited <= ms; waited += 50) {
    const std::vector<Window> found = FindWindows(text);
    if (!found.empty()) return found.back();
    Sleep(50);
  }
  return 0;
}

bool XScreen::WaitUntilGone(const std::string& text, int ms) {
  for (int waited = 0; waited <= ms; waited += 50) {
    // A window that is merely unmapped counts as gone, because the search skips it.
    if (FindWindows(text).empty()) return true;
    Sleep(50);
  }
  return false;
}

bool XScreen::Geometry(Window w, int* left, int* top, int* width, int* height) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(display_, w, &a)) return false;
  Window child;
  // The attributes give a position relative to the parent, which may be a window manager's frame,
  // so the window's origin is translated to root coordinates instead.
  if (!XTranslateCoordinates(display_, w, root_, 0, 0, left, top, &child)) return false;
  *width = a.width;
  *height = a.height;
  return true;
}

void XScreen::Flush() {
  XFlush(display_);
  // Waits until the server has processed the requests. The program under test may still have to
  // handle the resulting events, hence the sleeps in the callers.
  XSync(display_, False);
}

void XScreen::Focus(Window w) {
  XRaiseWindow(display_, w);
  XSetInputFocus(display_, w, RevertToPointerRoot, CurrentTime);
  Flush();
  Sleep(100);
}

void XScreen::MoveTo(int x, int y) {
  // Screen -1 means the one the pointer is on.
  XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
  Flush();
  Sleep(30);
}

void XScreen::Click(int x, int y, int button) {
  MoveTo(x, y);
  XTestFakeButtonEvent(display_, static_cast<unsigned>(button), True, CurrentTime);
  XTestFakeButtonEvent(display_, static_cast<unsigned>(button), False, CurrentTime);
  Flush();
  Sleep(30);
}

void XScreen::Drag(int x0, int y0, int x1, int y1) {
  MoveTo(x0, y0);
  Sleep(150);
  XTestFakeButtonEvent(display_, 1, True, CurrentTime);
  Flush();
  // The path is cut into ten moves so that the program sees motion with the button held, not one
  // jump. Multiplying before dividing keeps the integer steps even and lands exactly on the end:
  // from 0 to 95, step 3 gives 28 and step 10 gives 95.
  for (int step = 1; step <= 10; ++step) {
    Sleep(40);
    MoveTo(x0 + (x1 - x0) * step / 10, y0 + (y1 - y0) * step / 10);
  }
  Sleep(150);
  XTestFakeButtonEvent(display_, 1, False, CurrentTime);
  Flush();
}

void XScreen::DoubleClick(int x, int y) {
  MoveTo(x, y);
  // The pointer stays put and the clicks are 40 ms apart, close enough to be taken as a pair.
  for (int i = 0; i < 2; ++i) {
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    Flush();
    Sleep(40);
  }
}

void XScreen::KeyChord(const std::vector<std::string>& keys) {
  std::vector<KeyCode> codes;
  for (const std::string& key : keys) {
    const KeySym sym = XStringToKeysym(key.c_str());
    // A name X does not know is left out, and the rest of the chord is still sent.
    if (sym == NoSymbol) continue;
    codes.push_back(XKeysymToKeycode(display_, sym));
  }
  for (KeyCode code : codes) XTestFakeKeyEvent(display_, code, True, CurrentTime);
  // Releasing in reverse keeps modifiers down around the key: Shift_L and a go down in that order,
  // then a comes up before Shift_L.
  for (auto it = codes.rbegin(); it != codes.rend(); ++it) XTestFakeKeyEvent(display_, *it, False, CurrentTime);
  Flush();
  Sleep(50);
}

void XScreen::TypeText(const std::string& text) {
  // Punctuation by its key on a US keyboard (the test server's layout), shifted or not.
  struct Punctuation {
    char c;
    const char* key;
    bool shift;
  };
  static constexpr Punctuation kPunctuation[] = {
      {'.', "period", false}, {'/', "slash", false}, {' ', "space", false}, {'-', "minus", false},
      {'_', "minus", true},   {',', "comma", false}, {'=', "equal", false}, {'+', "equal", true},
      {'~', "grave", true},   {':', "semicolon", true},
  };
  for (char c : text) {
    const Punctuation* found = nullptr;
    for (const Punctuation& p : kPunctuation) {
      if (p.c == c) found = &p;
    }
    if (found != nullptr) {
      if (found->shift) {
        KeyChord({"Shift_L", found->key});
      } else {
        KeyChord({found->key});
      }
    } else if (c >= 'A' && c <= 'Z') {
      // Capitals are typed as Shift with the lower-case key: 'Q' becomes Shift_L and q.
      KeyChord({"Shift_L", std::string(1, static_cast<char>(c - 'A' + 'a'))});
    } else {
      // Lower-case letters and digits are their own keysym names, so the character serves as the
      // key name.
      KeyChord({std::string(1, c)});
    }
  }
}

}  // namespace quill::testing
