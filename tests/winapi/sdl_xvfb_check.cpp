// Opens a real window through the SDL back end on an X display (run under xvfb-run), paints
// it, and reads the X screen back to see the painted pixels there. Exit status 0 when they are.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/winapi/x_screen.h"
#include "winapi/backend/backend.h"
#include "winapi/gdi.h"
#include "winapi/user.h"

namespace {

constexpr int kLeft = 100;
constexpr int kTop = 80;
constexpr int kWidth = 200;
constexpr int kHeight = 120;

POINT gLastMove{-1, -1};

LRESULT PaintProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MOUSEMOVE) gLastMove = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  if (message != WM_PAINT) return DefWindowProcW(hwnd, message, wParam, lParam);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  RECT left{0, 0, kWidth / 2, kHeight};
  RECT right{kWidth / 2, 0, kWidth, kHeight};
  FillRect(dc, &left, red);
  FillRect(dc, &right, blue);
  // Shapes and blits of the drawing layer reach the screen the same way: a green ellipse drawn
  // by XOR over red (red ^ yellow), a copy of the left half's top corner into the right half.
  HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
  HGDIOBJ oldBrush = SelectObject(dc, yellow);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  SetROP2(dc, R2_XORPEN);
  Ellipse(dc, 30, 40, 71, 81);
  SetROP2(dc, R2_COPYPEN);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  BitBlt(dc, kWidth - 20, 0, 20, 20, dc, 0, 0, SRCCOPY);
  DeleteObject(yellow);
  DeleteObject(red);
  DeleteObject(blue);
  EndPaint(hwnd, &ps);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QUILL_WINAPI_BACKEND", "sdl", 1);
  if (std::string(winapi::backend::Current().Name()) != "sdl") {
    std::fprintf(stderr, "sdl_xvfb_check: SDL could not open the display\n");
    return 1;
  }
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = PaintProc;
  wc.lpszClassName = u"XvfbCheck";
  if (RegisterClassExW(&wc) == 0) return 1;
  HWND hwnd = CreateWindowExW(0, u"XvfbCheck", u"Xvfb check", WS_POPUP | WS_VISIBLE, kLeft, kTop, kWidth, kHeight,
                              nullptr, nullptr, nullptr, nullptr);
  if (hwnd == nullptr) return 1;
  auto pump = [](DWORD milliseconds) {
    const DWORD start = GetTickCount();
    MSG msg;
    while (GetTickCount() - start < milliseconds) {
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
  };

  winapi_test::XScreen screen;
  if (!screen.open()) {
    std::fprintf(stderr, "sdl_xvfb_check: no X display\n");
    return 1;
  }
  // The window shows once the display has mapped it: look again until it does (10 s at most).
  unsigned long left = 0, right = 0, outside = 0, ellipse = 0, copied = 0;
  for (int tries = 0; tries < 100; ++tries) {
    pump(100);
    if (!screen.Grab()) return 1;
    left = screen.Pixel(kLeft + 10, kTop + 10);
    right = screen.Pixel(kLeft + kWidth - 10, kTop + kHeight - 10);
    outside = screen.Pixel(kLeft - 10, kTop - 10);
    ellipse = screen.Pixel(kLeft + 50, kTop + 60);
    copied = screen.Pixel(kLeft + kWidth - 10, kTop + 10);
    if (left == 0xFF0000 && right == 0x0000FF && ellipse == 0x00FF00 && copied == 0xFF0000) break;
  }
  // The X pointer moved over the window arrives as a move in client pixels.
  XWarpPointer(screen.display(), None, screen.root(), 0, 0, 0, 0, kLeft + 50, kTop + 20);
  XFlush(screen.display());
  for (int tries = 0; tries < 50 && !(gLastMove.x == 50 && gLastMove.y == 20); ++tries) pump(100);
  winapi::backend::Current().SetClipboardText("Quill \xE2\x9C\x93");
  const bool clipboard = winapi::backend::Current().ClipboardText() == "Quill \xE2\x9C\x93";
  if (argc > 1 && screen.Grab()) screen.SavePng(argv[1]);  // for a person to look at
  DestroyWindow(hwnd);
  std::printf("screen pixels: left %06lx right %06lx outside %06lx ellipse %06lx copied %06lx; mouse at %d,%d; "
              "clipboard %s\n",
              left, right, outside, ellipse, copied, static_cast<int>(gLastMove.x), static_cast<int>(gLastMove.y),
              clipboard ? "kept" : "lost");
  const bool ok = left == 0xFF0000 && right == 0x0000FF && outside != 0xFF0000 && ellipse == 0x00FF00 &&
                  copied == 0xFF0000 && gLastMove.x == 50 && gLastMove.y == 20 && clipboard;
  std::printf(ok ? "1 passed, 0 failed\n" : "0 passed, 1 failed\n");
  return ok ? 0 : 1;
}
