#include "ui/framework/app/pending_window_calls.h"

#include "runtime/core/pending_service.h"
#include "winapi/user.h"

namespace ui::framework {

BOOL TranslateMdiSystemKeys(HWND, MSG*) { return FALSE; }

LRESULT FrameDefaultProc(HWND frame, HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(frame, message, wParam, lParam);
}

HWND ActiveMdiChild(HWND) { return nullptr; }

UINT MenuItemIdAt(HMENU, int) {
  PendingService("menu item identifiers (GetMenuItemID)", "the window layer's menus (winapi/)");
  return 0xFFFFFFFF;
}

}  // namespace ui::framework
