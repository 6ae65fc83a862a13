// Modal dialogs: the dialog runs its own message loop with the owner disabled, until
// EndDialog gives its result; then the owner is enabled and active again and the dialog goes.
//
// Without a display (the headless back end) nothing arrives on its own: when the queue runs
// dry the loop asks the headless idle handler for more input, and when there is none the
// dialog is cancelled as Escape would cancel it (or ended with IDCANCEL when it ignores that).
#include <cstring>

#include "winapi/backend/backend.h"
#include "winapi/controls/button.h"
#include "winapi/detail/dialog_internal.h"
#include "winapi/detail/window_internal.h"
#include "winapi/headless.h"

using namespace winapi::detail;

namespace {

bool Headless() { return std::strcmp(winapi::backend::Current().Name(), "headless") == 0; }

bool Ended(HWND dialog) { return !IsWindow(dialog) || !HasDialogData(dialog) || DialogDataOf(dialog).ended; }

void RunLoop(HWND dialog) {
  bool cancelAsked = false;
  while (!Ended(dialog)) {
    MSG msg;
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (!Headless()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
      } else if (winapi::headless::RunIdleHandler()) {
        continue;
      } else if (!cancelAsked) {
        cancelAsked = true;
        const HWND cancel = GetDlgItem(dialog, IDCANCEL);
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      } else {
        EndDialog(dialog, IDCANCEL);
      }
      continue;
    }
    if (msg.message == WM_QUIT) {
      // The application is quitting: the dialog ends and the quit goes on to the outer loop.
      PostQuitMessage(static_cast<int>(msg.wParam));
      EndDialog(dialog, 0);
      break;
    }
    if (!IsDialogMessageW(dialog, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

void AbandonModalDialog(HWND dialog, HWND owner, bool disabledHere) {
  const HWND capture = GetCapture();
  if (capture != nullptr && (capture == dialog || IsDescendant(dialog, capture))) ReleaseCapture();
  if (IsWindow(dialog) && HasDialogData(dialog)) {
    DialogData& data = DialogDataOf(dialog);
    disabledHere = disabledHere || data.ownerDisabled;
    data.ownerDisabled = false;
    data.ended = true;
  }
  if (disabledHere && owner != nullptr && IsWindow(owner)) EnableWindow(owner, TRUE);
  if (IsWindow(dialog)) DestroyWindow(dialog);
}

}  // namespace

BOOL WaitForModalInput() {
  if (Headless()) return winapi::headless::RunIdleHandler() ? TRUE : FALSE;
  MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
  return TRUE;
}

namespace winapi::detail {

INT_PTR RunModalDialog(const winapi::resources::DialogTemplate& t, HINSTANCE instance, HWND owner, DLGPROC proc,
                       LPARAM param) {
  if (owner != nullptr) owner = TopLevelOf(owner);
  const HWND dialog = CreateDialogFromTemplate(t, instance, owner, proc, param, true);
  if (dialog == nullptr) return -1;
  bool disabledHere = false;
  if (!DialogDataOf(dialog).ended) {
    if (owner != nullptr && IsWindowEnabled(owner)) {
      EnableWindow(owner, FALSE);
      DialogDataOf(dialog).ownerDisabled = disabledHere = true;
    }
    try {
      ShowWindow(dialog, SW_SHOWNORMAL);
      UpdateWindow(dialog);
      RunLoop(dialog);
    } catch (...) {
      // A failure unwinding through the loop takes the dialog with it: the owner is enabled
      // again, the capture the dialog or its items held is let go and the dialog is gone.
      AbandonModalDialog(dialog, owner, disabledHere);
      throw;
    }
  }
  INT_PTR result = IDCANCEL;
  if (IsWindow(dialog) && HasDialogData(dialog)) {
    // EndDialog enabled the owner; a dialog destroyed some other way leaves it to us.
    if (DialogDataOf(dialog).ownerDisabled) EnableWindow(owner, TRUE);
    result = DialogDataOf(dialog).result;
    DestroyWindow(dialog);
  } else if (disabledHere && IsWindow(owner)) {
    EnableWindow(owner, TRUE);
  }
  return result;
}

}  // namespace winapi::detail

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC proc, LPARAM param) {
  auto t = LoadDialogTemplate(instance, templateName);
  return t ? RunModalDialog(*t, instance, owner, proc, param) : -1;
}

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param) {
  return DialogBoxParamW(instance, WideTemplateName(templateName).get(), owner, proc, param);
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND owner, DLGPROC proc,
                                LPARAM param) {
  auto t = DialogTemplateAt(dialogTemplate);
  return t ? RunModalDialog(*t, instance, owner, proc, param) : -1;
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
  if (!IsWindow(dialog) || !HasDialogData(dialog)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  DialogData& data = DialogDataOf(dialog);
  data.ended = true;
  data.result = result;
  if (!data.modal) return TRUE;
  // The owner comes back before the dialog hides, so that it is the window activated next.
  const HWND owner = data.owner;
  if (data.ownerDisabled) {
    data.ownerDisabled = false;
    EnableWindow(owner, TRUE);
  }
  const bool wasActive = GetActiveWindow() == dialog;
  ShowWindow(dialog, SW_HIDE);
  if (wasActive && owner != nullptr && IsWindow(owner)) SetActiveWindow(owner);
  PostMessageW(dialog, WM_NULL, 0, 0);  // wakes the loop
  return TRUE;
}
