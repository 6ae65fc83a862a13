#include "ui/framework/app/pending_window_calls.h"

#include "runtime/core/pending_service.h"
#include "winapi/mdi.h"
#include "winapi/menu.h"
#include "winapi/user.h"

namespace ui::framework {

BOOL TranslateMdiSystemKeys(HWND client, MSG* msg) { return TranslateMDISysAccel(client, msg); }

LRESULT FrameDefaultProc(HWND frame, HWND client, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefFrameProcW(frame, client, message, wParam, lParam);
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
HMENU FrameMenuBar(HWND frame) { return GetMenu(frame); }
int MenuItemCount(HMENU menu) { return GetMenuItemCount(menu); }

HWND CreateMdiClient(HWND, HMENU, UINT) { return nullptr; }

UINT MenuItemIdAt(HMENU menu, int position) { return GetMenuItemID(menu, position); }

}  // namespace ui::framework
