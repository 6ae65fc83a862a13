/*
 * Drives the window layer from code: simulated input goes to the input router in screen
 * coordinates, the clock moves only when told to on a virtual back end, and the message queue is
 * pumped until it runs dry. Pictures are read from a window's Cairo surface, where AreaOf finds
 * the client or whole rectangle and PixelIn and SaveArea read from it. Input and clock calls here
 * do not pump messages themselves, so run the queue before looking at the result.
 */
#include "winapi/headless.h"

#include <cairo.h>

#include <cstring>

#include "winapi/backend/backend.h"
#include "winapi/backend/headless_backend.h"
#include "winapi/detail/state.h"
#include "winapi/detail/window_internal.h"
#include "winapi/gdi.h"
#include "winapi/shell_drop.h"

using namespace winapi::detail;

namespace winapi::headless {

void UseHeadless() {
  // Clears the state while the old back end is still current; the second call gives the new one a
  // clean start.
  Reset();
  winapi::backend::Install(winapi::backend::MakeHeadless());
  Reset();
}

namespace {

std::function<bool()>& IdleHandler() {
  // Built on first use, so it is ready even if called during static initialisation.
  static std::function<bool()> handler;
  return handler;
}

}  // namespace

void Reset() {
  ResetState();
  IdleHandler() = nullptr;
}

void SetIdleHandler(std::function<bool()> handler) { IdleHandler() = std::move(handler); }

bool RunIdleHandler() {
  // A copy: the handler may replace itself.
  const std::function<bool()> handler = IdleHandler();
  // An empty handler yields false without being called; calling an empty std::function would
  // throw.
  return handler && handler();
}

void SetScreenSize(int width, int height) {
  // A back end may have no test controls; then only the desktop window's rectangle changes.
  if (auto* c = winapi::backend::Current().Controls()) c->SetScreenSize(SIZE{width, height});
  if (auto desk = FindWindowObject(GetDesktopWindow())) desk->rect = RECT{0, 0, width, height};
}

winapi::backend::SoundRecord Sounds() {
  const auto* c = winapi::backend::Current().Controls();
  return c != nullptr ? c->Sounds() : winapi::backend::SoundRecord{};
}

std::uint64_t Now() { return winapi::backend::Current().NowMs(); }

void AdvanceClock(std::uint32_t milliseconds) {
  auto& b = winapi::backend::Current();
  b.AdvanceClockTo(b.NowMs() + milliseconds);
}

void MoveMouse(HWND hwnd, int x, int y) {
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  winapi::input::MouseMoveTo(p);
}

void MoveMouseTo(POINT screen) { winapi::input::MouseMoveTo(screen); }
void PressButton(Button button) { winapi::input::MouseButton(button, true); }
void ReleaseButton(Button button) { winapi::input::MouseButton(button, false); }

void Click(HWND hwnd, int x, int y, Button button) {
  // The button calls carry no position, so the move has to come first.
  MoveMouse(hwnd, x, y);
  PressButton(button);
  ReleaseButton(button);
}

HWND DropFiles(HWND hwnd, int x, int y, const std::vector<std::string>& paths) {
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  return winapi::input::DropFiles(p, paths, hwnd);
}

void Wheel(int delta, bool horizontal) { winapi::input::MouseWheel(delta, horizontal); }
void KeyDown(int virtualKey) { winapi::input::Key(virtualKey, true); }
void KeyUp(int virtualKey) { winapi::input::Key(virtualKey, false); }
void PressKey(int virtualKey) {
  KeyDown(virtualKey);
  KeyUp(virtualKey);
}

int RunUntilIdle() {
  constexpr int kLimit = 100000;  // a window that never validates would repaint forever
  int count = 0;
  MSG msg;
  while (count < kLimit && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // PM_REMOVE has taken the quit message off the queue, so it is posted again with its exit
      // code for an outer loop to see. It is not counted.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    ++count;
  }
  return count;
}

void RunFor(std::uint32_t milliseconds, std::uint32_t step) {
  // A step of 0 would never advance the loop below.
  if (step == 0) step = 1;
  // Handles what is already waiting before time moves.
  RunUntilIdle();
  for (std::uint32_t done = 0; done < milliseconds;) {
    // The last step is cut to fit: 25 ms in steps of 10 runs as 10, 10 and 5.
    const std::uint32_t now = std::min(step, milliseconds - done);
    AdvanceClock(now);
    done += now;
    RunUntilIdle();
  }
}

std::vector<HWND> ZOrder(HWND parent) {
  auto w = FindWindowObject(parent != nullptr ? parent : GetDesktopWindow());
  return w ? w->children : std::vector<HWND>();
}

HWND Capture() { return GetState().input.capture; }
HCURSOR Cursor() { return GetState().input.cursor; }

namespace {

// Where a window's client area or whole rectangle lies in its top-level window's pixels.
struct Area {
  cairo_surface_t* surface = nullptr;
  POINT origin{};
  SIZE size{};
};

Area AreaOf(HWND hwnd, bool whole) {
  Area a;
  a.surface = SurfaceOf(hwnd, &a.origin);
  auto w = FindWindowObject(hwnd);
  // The empty Area has a null surface, which PixelIn and SaveArea both test for.
  if (a.surface == nullptr || !w) return Area{};
  const RECT client = ClientRectOf(*w);
  a.size = SIZE{client.right, client.bottom};
  if (whole) {
    // The origin so far is the client corner; stepping back by the frame reaches the window
    // corner. With a frame of 8 left and 30 top, (8, 30) becomes (0, 0).
    a.origin.x -= w->frame.left;
    a.origin.y -= w->frame.top;
    a.size = SIZE{w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  }
  return a;
}

COLORREF PixelIn(const Area& a, int x, int y) {
  if (a.surface == nullptr || x < 0 || y < 0 || x >= a.size.cx || y >= a.size.cy) return CLR_INVALID;
  const int px = a.origin.x + x;
  const int py = a.origin.y + y;
  // A point inside the window can still lie off the surface, for instance in a child reaching past
  // its top-level window.
  if (px < 0 || py < 0 || px >= cairo_image_surface_get_width(a.surface) || py >= cairo_image_surface_get_height(a.surface)) {
    return CLR_INVALID;
  }
  // Cairo requires a flush before its pixel memory is read directly.
  cairo_surface_flush(a.surface);
  std::uint32_t v;
  // Four bytes per pixel: with a stride of 400, pixel (3, 2) is at 2 * 400 + 3 * 4 = 812.
  std::memcpy(&v, cairo_image_surface_get_data(a.surface) + py * cairo_image_surface_get_stride(a.surface) + px * 4, 4);
  return RGB(static_cast<BYTE>(v >> 16), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v));
}

bool SaveArea(const Area& a, const std::string& path) {
  if (a.surface == nullptr || a.size.cx <= 0 || a.size.cy <= 0) return false;
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, a.size.cx, a.size.cy);
  cairo_t* cr = cairo_create(out);
  // The negative offset brings the area's corner to (0, 0) of the picture.
  cairo_set_source_surface(cr, a.surface, -a.origin.x, -a.origin.y);
  // Copies pixels instead of blending them, so source alpha does not darken the picture.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  const bool ok = cairo_surface_write_to_png(out, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(out);
  return ok;
}

}  // namespace

COLORREF PixelAt(HWND hwnd, int x, int y) { return PixelIn(AreaOf(hwnd, false), x, y); }
bool SavePng(HWND hwnd, const std::string& path) { return SaveArea(AreaOf(hwnd, false), path); }
COLORREF WindowPixelAt(HWND hwnd, int x, int y) { return PixelIn(AreaOf(hwnd, true), x, y); }
bool SaveWindowPng(HWND hwnd, const std::string& path) { return SaveArea(AreaOf(hwnd, true), path); }

}  // namespace winapi::headless
