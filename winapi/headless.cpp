#include "winapi/headless.h"

#include <cairo.h>

#include <cstring>

#include "winapi/backend/backend.h"
#include "winapi/backend/headless_backend.h"
#include "winapi/detail/state.h"
#include "winapi/detail/window_internal.h"
#include "winapi/gdi.h"

using namespace winapi::detail;

namespace winapi::headless {

void UseHeadless() {
  Reset();
  winapi::backend::Install(winapi::backend::MakeHeadless());
  Reset();
}

namespace {

std::function<bool()>& IdleHandler() {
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
  return handler && handler();
}

void SetScreenSize(int width, int height) {
  if (auto* c = winapi::backend::Current().Controls()) c->SetScreenSize(SIZE{width, height});
  if (auto desk = FindWindowObject(GetDesktopWindow())) desk->rect = RECT{0, 0, width, height};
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
  MoveMouse(hwnd, x, y);
  PressButton(button);
  ReleaseButton(button);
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
  if (step == 0) step = 1;
  RunUntilIdle();
  for (std::uint32_t done = 0; done < milliseconds;) {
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

COLORREF PixelAt(HWND hwnd, int x, int y) {
  POINT origin{};
  cairo_surface_t* surface = SurfaceOf(hwnd, &origin);
  auto w = FindWindowObject(hwnd);
  if (surface == nullptr || !w) return CLR_INVALID;
  const RECT client = ClientRectOf(*w);
  if (x < 0 || y < 0 || x >= client.right || y >= client.bottom) return CLR_INVALID;
  const int px = origin.x + x;
  const int py = origin.y + y;
  if (px < 0 || py < 0 || px >= cairo_image_surface_get_width(surface) || py >= cairo_image_surface_get_height(surface)) {
    return CLR_INVALID;
  }
  cairo_surface_flush(surface);
  std::uint32_t v;
  std::memcpy(&v, cairo_image_surface_get_data(surface) + py * cairo_image_surface_get_stride(surface) + px * 4, 4);
  return RGB(static_cast<BYTE>(v >> 16), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v));
}

bool SavePng(HWND hwnd, const std::string& path) {
  POINT origin{};
  cairo_surface_t* surface = SurfaceOf(hwnd, &origin);
  auto w = FindWindowObject(hwnd);
  if (surface == nullptr || !w) return false;
  const RECT client = ClientRectOf(*w);
  if (client.right <= 0 || client.bottom <= 0) return false;
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, client.right, client.bottom);
  cairo_t* cr = cairo_create(out);
  cairo_set_source_surface(cr, surface, -origin.x, -origin.y);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  const bool ok = cairo_surface_write_to_png(out, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(out);
  return ok;
}

}  // namespace winapi::headless
