#include "app/fontwindow/tool_tips.h"

#include <string>

#include "winapi/controls/tooltip.h"
#include "winapi/gdi.h"
#include "winapi/user.h"

namespace fontwindow {

namespace {
constexpr int kDelayMs = 1000;
}  // namespace

HWND AddToolTip(HWND window, const char16_t* text) {
  if (window == nullptr || text == nullptr) return nullptr;
  HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr, nullptr, nullptr);
  if (tip == nullptr) return nullptr;
  SetWindowPos(tip, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SendMessageW(tip, TTM_SETDELAYTIME, TTDT_INITIAL, kDelayMs);
  SendMessageW(tip, TTM_SETDELAYTIME, TTDT_RESHOW, kDelayMs);
  SendMessageW(tip, TTM_ACTIVATE, TRUE, 0);
  std::u16string copy(text);
  TOOLINFOW info{};
  info.cbSize = TTTOOLINFOW_V2_SIZE;
  info.uFlags = TTF_SUBCLASS;
  info.hwnd = window;
  GetClientRect(window, &info.rect);
  info.lpszText = copy.data();
  SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  return tip;
}

void DestroyToolTip(HWND tooltip) {
  if (tooltip == nullptr) return;
  if (auto font = reinterpret_cast<HFONT>(SendMessageW(tooltip, WM_GETFONT, 0, 0))) DeleteObject(font);
  DestroyWindow(tooltip);
}

}  // namespace fontwindow
