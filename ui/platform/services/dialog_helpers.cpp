/*
 * Creates and destroys dialog windows and measures their items, in screen pixels or as 16.16
 * rectangles flipped against the dialog's height.
 */
#include "ui/platform/services/dialog_helpers.h"

#include "winapi/dialog.h"

namespace ui::platform {

HWND CreateModelessDialog(int id) {
  return CreateDialogParamW(nullptr, MAKEINTRESOURCEW(static_cast<WORD>(id)), GetDesktopWindow(), nullptr, 0);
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
  // Only the dialog's height enters the flip, not its position: with height 300 and a screen top
  // of 120, the result is 180 * 65536 = 11796480.
  const int32_t height = frame.bottom - frame.top;
  *out = Rect{screen.left * 65536, (height - screen.top) * 65536, screen.right * 65536,
              (height - screen.bottom) * 65536};
  return true;
}

}  // namespace ui::platform
