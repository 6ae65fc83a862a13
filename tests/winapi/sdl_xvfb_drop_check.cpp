// A file dropped on a real window by another X client (the XDND protocol, spoken here as a file
// manager would) reaches the window as WM_DROPFILES with its full path, through SDL's drop
// events; and the installed font families are listed on the display as they are headless.
// Run under xvfb-run; exit status 0 when both hold.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/x_drop_source.h"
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

  // The window is found by its title once the display shows it; the drop is played on a thread
  // of its own while this one runs the window's messages.
  Window target = 0;
  for (int tries = 0; tries < 100 && target == 0; ++tries) {
    winapi_test::PumpMessages(50);
    const std::vector<Window> found = screen.FindWindows("Drop here");
    if (!found.empty()) target = found.front();
  }
  std::atomic<int> dropped{-1};
  std::thread dropper([&] {
    dropped = target != 0 && quill::testing::DropFiles(screen, target, {path}, kLeft + 40, kTop + 40, 8000) ? 1 : 0;
  });
  while (dropped < 0) winapi_test::PumpMessages(20);
  dropper.join();
  const bool finished = dropped == 1;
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
