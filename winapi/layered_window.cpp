// Layered windows: the alpha a WS_EX_LAYERED window is blended with, kept on the window and
// handed to the back end for top-level windows.
#include "winapi/backend/backend.h"
#include "winapi/detail/state.h"
#include "winapi/user.h"

using winapi::detail::FindWindowObject;

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags) {
  auto w = FindWindowObject(hwnd);
  if (!w || (w->exStyle & WS_EX_LAYERED) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  w->layeredFlags = flags;
  if ((flags & LWA_COLORKEY) != 0) w->layeredKey = key;
  if ((flags & LWA_ALPHA) != 0) w->layeredAlpha = alpha;
  if (winapi::detail::IsTopLevel(*w)) {
    winapi::backend::Current().TopLevelOpacity(hwnd, (flags & LWA_ALPHA) != 0 ? alpha : 255);
  }
  return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags) {
  auto w = FindWindowObject(hwnd);
  if (!w || (w->exStyle & WS_EX_LAYERED) == 0 || w->layeredFlags == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (key != nullptr) *key = w->layeredKey;
  if (alpha != nullptr) *alpha = w->layeredAlpha;
  if (flags != nullptr) *flags = w->layeredFlags;
  return TRUE;
}
