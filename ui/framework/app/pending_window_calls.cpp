#include "ui/framework/app/pending_window_calls.h"

#include "runtime/core/pending_service.h"
#include "winapi/user.h"

namespace ui::framework {

BOOL TranslateMdiSystemKeys(HWND, MSG*) { return FALSE; }

LRESULT FrameDefaultProc(HWND frame, HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(frame, message, wParam, lParam);
}

HWND ActiveMdiChild(HWND) { return nullptr; }

HWND MakeWindowToolTip(HWND) { return nullptr; }

void DestroyMdiChild(HWND, HWND child) { DestroyWindow(child); }

void MaximizeMdiChild(HWND, HWND child) { ShowWindow(child, SW_MAXIMIZE); }

LRESULT MdiChildDefaultProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

int ScrollBarControlPosition(HWND) {
  PendingService("scroll-bar control positions (GetScrollPos)", "the window layer's standard controls (winapi/)");
  return 0;
}

HWND JoinClipboardViewers(HWND) { return nullptr; }
void LeaveClipboardViewers(HWND, HWND) {}
bool ClipboardHoldsPicture() { return false; }
void AcceptDroppedFiles(HWND) {}
HMENU FrameMenuBar(HWND) { return nullptr; }
int MenuItemCount(HMENU) { return -1; }

HWND CreateMdiClient(HWND, HMENU, UINT) { return nullptr; }

UINT MenuItemIdAt(HMENU, int) {
  PendingService("menu item identifiers (GetMenuItemID)", "the window layer's menus (winapi/)");
  return 0xFFFFFFFF;
}

}  // namespace ui::framework
