#include "ui/platform/services/dialog_helpers.h"

#include "runtime/core/pending_service.h"
#include "winapi/user.h"

namespace ui::platform {

HWND CreateModelessDialog(int id) {
  PendingService("modeless dialogs from resources (CreateDialogParamW)", "the window layer's dialogs (winapi/)");
  return nullptr;
}

void DestroyWindowHandle(HWND window) { DestroyWindow(window); }

bool GetDlgItemScreenRect(RECT* out, HWND dialog, int item) {
  if (!out) return false;
  HWND control = GetDlgItem(dialog, item);
  return control && GetWindowRect(control, out);
}

bool DialogItemFrame(Rect* out, HWND dialog, int item) {
  RECT screen, frame;
  if (!out || !GetDlgItemScreenRect(&screen, dialog, item) || !GetWindowRect(dialog, &frame)) return false;
  const int32_t height = frame.bottom - frame.top;
  *out = Rect{screen.left * 65536, (height - screen.top) * 65536, screen.right * 65536,
              (height - screen.bottom) * 65536};
  return true;
}

}  // namespace ui::platform
