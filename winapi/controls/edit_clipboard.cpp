// The EDIT control's clipboard text.
#include "winapi/controls/edit_state.h"
#include "winapi/user.h"

namespace winapi::detail {

bool EditCopy(HWND) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return false;
}

void EditPaste(HWND) { SetLastError(ERROR_NOT_SUPPORTED); }

}  // namespace winapi::detail
