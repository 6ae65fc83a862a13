/*
 * Creates the tool tip popup of a window and supplies its text on demand. Messages relayed through
 * RelayToToolTip let the control time its tips; when it needs text, ShowToolTipText finds the view
 * under the mouse by way of the window's content view.
 */
#include "ui/framework/windows/window_tool_tip.h"

#include "runtime/core/message_numbers.h"
#include "runtime/numeric/fixed.h"
#include "winapi/controls/tooltip.h"
#include "winapi/user.h"

namespace ui::framework {
namespace {

constexpr LPARAM kToolTipDelayMs = 1000;

}  // namespace

HWND MakeWindowToolTip(HWND owner) {
  if (!owner) return nullptr;
  HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, nullptr, nullptr);
  if (!tip) return nullptr;
  SetWindowPos(tip, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SendMessageW(tip, TTM_SETDELAYTIME, TTDT_INITIAL, kToolTipDelayMs);
  SendMessageW(tip, TTM_SETDELAYTIME, TTDT_RESHOW, kToolTipDelayMs);
  SendMessageW(tip, TTM_ACTIVATE, TRUE, 0);
  return tip;
}

void RelayToToolTip(HWND tip, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!tip) return;
  // The time and screen point are left zero; the structure can live on the stack because
  // SendMessageW returns only after the control has handled it.
  MSG relayed{hwnd, message, wParam, lParam, 0, POINT{0, 0}};
  SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}

void ShowToolTipText(ObjRef window, NMTTDISPINFOW* request) {
  const ObjRef content = ObjRef(Send(window, kMsgMWinGetContentView));
  if (!content || !RespondsTo(content, kMsgMViewTrackMouse) || !RespondsTo(content, kMsgMViewHitTest)) return;
  FixedPoint mouse{};
  Send(content, kMsgMViewTrackMouse, &mouse);
  const ObjRef view = ObjRef(Send(content, kMsgMViewHitTest, mouse.x, mouse.y));
  if (!view || !RespondsTo(view, kMsgGetHelpString)) return;
  if (auto* text = reinterpret_cast<char16_t*>(Send(view, kMsgGetHelpString, mouse.x, mouse.y))) {
    // Only the pointer is handed over, so the text must outlive this call.
    request->lpszText = text;
  }
}

}  // namespace ui::framework
