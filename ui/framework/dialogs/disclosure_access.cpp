/*
 * Answers whether the user may use a path, and draws a dialog's check button as an up or down
 * arrow. An access request passes from generic bits to file bits to a POSIX mode, which the system
 * then tests. The button half depends on the item record: subclassing saves the old window
 * procedure there, and each message looks it up again by control id, so the control and its item
 * must both exist before subclassing.
 */
#include "ui/framework/dialogs/disclosure_access.h"

#include <fcntl.h>
#include <unistd.h>

#include "ui/framework/canvas/gdiplus_helpers.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "ui/framework/dialogs/dialog_manager.h"
#include "winapi/controls/button.h"
#include "winapi/gdi.h"
#include "winapi/user.h"

namespace ui::framework {

namespace {

// Drops the four generic bits and puts the mapping's bits in their place: kGenericRead with
// kFileGenericRead mapped gives 0x120089, from which AccessMode takes R_OK alone.
uint32_t MapGeneric(uint32_t access, const GenericMapping& mapping) {
  uint32_t mapped = access & 0x0FFFFFFFu;
  if (access & kGenericRead) mapped |= mapping.genericRead;
  if (access & kGenericWrite) mapped |= mapping.genericWrite;
  if (access & kGenericExecute) mapped |= mapping.genericExecute;
  if (access & kGenericAll) mapped |= mapping.genericAll;
  return mapped;
}

// Bits without a POSIX counterpart are ignored, so the mode can be 0, and the caller then tests
// only that the path exists.
int AccessMode(uint32_t access) {
  int mode = 0;
  if (access & kFileReadData) mode |= R_OK;
  if (access & (kFileWriteData | kFileAppendData)) mode |= W_OK;
  if (access & kFileExecute) mode |= X_OK;
  return mode;
}

}  // namespace

bool CheckFileAccess(const char* path, int objectType, uint32_t desiredAccess, const GenericMapping& mapping,
                     uint32_t* granted) {
  if (path == nullptr || *path == '\0' || objectType != kFileObject) return false;
  const uint32_t wanted = MapGeneric(desiredAccess, mapping);
  const int mode = AccessMode(wanted);
  // AT_EACCESS tests the effective user and group ids, the ones an open would use, instead of the
  // real ones.
  const bool allowed = faccessat(AT_FDCWD, path, mode == 0 ? F_OK : mode, AT_EACCESS) == 0;
  if (granted != nullptr) *granted = allowed ? wanted : 0;
  return allowed;
}

bool HasFolderAccess(const char* path, uint32_t desiredAccess) {
  const GenericMapping mapping{kFileGenericRead, kFileGenericWrite, 0, 0};
  uint32_t granted = 0;
  return CheckFileAccess(path, kFileObject, desiredAccess, mapping, &granted);
}

bool HasFolderWriteAccess(const char* path) {
  const GenericMapping mapping{0, kFileGenericWrite, 0, 0};
  uint32_t granted = 0;
  return CheckFileAccess(path, kFileObject, kFileWriteData | kFileAppendData, mapping, &granted);
}

const char16_t* ApplicationTitle() { return u"Quillamander 5.2 DEMO"; }

void SubclassDisclosureButton(int16_t item) {
  const HWND control = DialogItemWindow(item);
  DialogItem record;
  if (control == nullptr || !FindDialogItem(item, &record)) return;
  // SetWindowLongPtrW returns the procedure it replaces. The record is a local copy, so without
  // the store below DisclosureButtonProc would find no old procedure to pass messages to.
  record.oldProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DisclosureButtonProc)));
  StoreDialogItem(record);
}

LRESULT CALLBACK DisclosureButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogItem record;
  // If no item is found, the record keeps its null oldProc and messages go to DefWindowProcW.
  FindDialogItem(static_cast<int16_t>(GetDlgCtrlID(window)), &record);
  const WNDPROC previous = record.oldProc;
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (dc != nullptr) {
      RECT client;
      GetClientRect(window, &client);
      FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
      // The check state is asked of the old procedure directly, as the button still keeps it;
      // sending the message to the window would come back through this procedure first.
      const bool checked = previous != nullptr && CallWindowProcW(previous, window, BM_GETCHECK, 0, 0) != 0;
      DrawResourceImage(dc, checked ? u"PROGRESSIVE_DISCLOSURE_UP_PNG" : u"PROGRESSIVE_DISCLOSURE_DOWN_PNG", u"PNG", 0, 0);
      if (GetFocus() == window) DrawFocusRect(dc, &client);
      EndPaint(window, &ps);
      return 0;
    }
    EndPaint(window, &ps);
  }
  return previous == nullptr ? DefWindowProcW(window, message, wParam, lParam)
                             : CallWindowProcW(previous, window, message, wParam, lParam);
}

}  // namespace ui::framework
