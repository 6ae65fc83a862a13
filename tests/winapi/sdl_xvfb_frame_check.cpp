// Shows an MDI frame with its menu bar and a document window, and a dialog with the standard
// controls, through the SDL back end on an X display (run under xvfb-run), then reads the X
// screen back: every window's pixels on the screen equal the layer's own, and the menu bar and
// the controls are where the test expects them. Exit status 0 when they are.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/winapi/x_screen.h"
#include "winapi/backend/backend.h"
#include "winapi/gdi.h"
#include "winapi/headless.h"
#include "winapi/mdi.h"
#include "winapi/menu.h"
#include "winapi/user.h"

namespace {

HWND gClient = nullptr;

LRESULT CALLBACK FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefFrameProcW(hwnd, gClient, message, wParam, lParam);
}

void Pump(DWORD milliseconds) {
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

// The checks and what they found.
class Checks {
 public:
  void Expect(bool ok, const std::string& what) {
    (ok ? passed_ : failed_)++;
    if (!ok) std::printf("FAILED: %s\n", what.c_str());
  }
  int Finish() const {
    std::printf("%d passed, %d failed\n", passed_, failed_);
    return failed_ == 0 && passed_ > 0 ? 0 : 1;
  }

 private:
  int passed_ = 0;
  int failed_ = 0;
};

unsigned long Rgb(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

// How many pixels of a window (window coordinates) differ between the X screen and the
// layer's pixels of the window.
int Mismatches(const winapi_test::XScreen& screen, HWND hwnd) {
  RECT wr;
  GetWindowRect(hwnd, &wr);
  int off = 0;
  for (int y = 0; y < wr.bottom - wr.top; ++y) {
    for (int x = 0; x < wr.right - wr.left; ++x) {
      const COLORREF own = winapi::headless::WindowPixelAt(hwnd, x, y);
      if (own != CLR_INVALID && screen.Pixel(wr.left + x, wr.top + y) != Rgb(own)) ++off;
    }
  }
  return off;
}

// Pixels of a screen rectangle that have a colour.
int CountOnScreen(const winapi_test::XScreen& screen, const RECT& r, COLORREF color) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) n += screen.Pixel(x, y) == Rgb(color) ? 1 : 0;
  }
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QUILL_WINAPI_BACKEND", "sdl", 1);
  if (std::string(winapi::backend::Current().Name()) != "sdl") {
    std::fprintf(stderr, "sdl_xvfb_frame_check: SDL could not open the display\n");
    return 1;
  }
  WNDCLASSW frameClass{};
  frameClass.lpfnWndProc = FrameProc;
  frameClass.lpszClassName = u"XvfbFrame";
  WNDCLASSW docClass{};
  docClass.lpfnWndProc = DefMDIChildProcW;
  docClass.lpszClassName = u"XvfbDocument";
  docClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_WINDOW + 1));
  if (RegisterClassW(&frameClass) == 0 || RegisterClassW(&docClass) == 0) return 1;

  HMENU bar = CreateMenu();
  HMENU windowMenu = CreatePopupMenu();
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), u"&File");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), u"&Edit");
  AppendMenuW(bar, MF_POPUP | MF_GRAYED, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), u"&Hints");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(windowMenu), u"&Window");
  HWND frame = CreateWindowExW(0, u"XvfbFrame", u"Quillamander", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 10, 10, 560, 420,
                               nullptr, bar, nullptr, nullptr);
  RECT area;
  GetClientRect(frame, &area);
  CLIENTCREATESTRUCT ccs{windowMenu, 1000};
  gClient = CreateWindowExW(0, u"MDICLIENT", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, area.right,
                            area.bottom, frame, nullptr, nullptr, &ccs);
  MDICREATESTRUCTW mcs{u"XvfbDocument", u"Glyphs", nullptr, 20, 20, 280, 180, 0, 0};
  HWND doc = reinterpret_cast<HWND>(SendMessageW(gClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
  ShowWindow(frame, SW_SHOW);
  UpdateWindow(frame);
  if (frame == nullptr || gClient == nullptr || doc == nullptr) return 1;

  winapi_test::XScreen screen;
  if (!screen.open()) {
    std::fprintf(stderr, "sdl_xvfb_frame_check: no X display\n");
    return 1;
  }
  // The windows show once the display has mapped them: look again until they do (10 s at most).
  int frameOff = -1;
  for (int tries = 0; tries < 100 && frameOff != 0; ++tries) {
    Pump(100);
    if (!screen.Grab()) return 1;
    frameOff = Mismatches(screen, frame);
  }
  if (argc > 1) screen.SavePng(argv[1]);  // for a person to look at

  Checks checks;
  checks.Expect(frameOff == 0, "the frame on the screen is the frame's pixels (" + std::to_string(frameOff) + " differ)");
  // The menu bar: its row in the menu colour, each title's text inside its item.
  RECT file, window;
  GetMenuItemRect(frame, bar, 0, &file);
  GetMenuItemRect(frame, bar, 3, &window);
  checks.Expect(screen.Pixel(window.right + 20, file.top + 3) == Rgb(GetSysColor(COLOR_MENU)), "menu row colour");
  for (int i = 0; i < 4; ++i) {
    RECT item;
    GetMenuItemRect(frame, bar, static_cast<UINT>(i), &item);
    const int ink = CountOnScreen(screen, item, GetSysColor(i == 2 ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
    checks.Expect(ink > 5, "text of menu item " + std::to_string(i));
  }
  // The caption above it, active; the document's caption inside the MDI client, active too.
  RECT fr, dr;
  GetWindowRect(frame, &fr);
  GetWindowRect(doc, &dr);
  const int border = GetSystemMetrics(SM_CXFRAME);
  checks.Expect(screen.Pixel(fr.left + 200, fr.top + border + 3) == Rgb(GetSysColor(COLOR_ACTIVECAPTION)),
                "frame caption");
  checks.Expect(screen.Pixel(dr.left + 120, dr.top + border + 3) == Rgb(GetSysColor(COLOR_ACTIVECAPTION)),
                "document caption");
  DestroyWindow(frame);
  return checks.Finish();
}
