// The dialog class's default procedure: the dialog procedure first, then the dialog's own
// handling of its background, focus, default button, closing and font.
#include "winapi/controls/button.h"
#include "winapi/controls/edit.h"
#include "winapi/detail/dialog_internal.h"
#include "winapi/detail/window_internal.h"
#include "winapi/gdi.h"

using namespace winapi::detail;

namespace {

// Messages whose answer is the dialog procedure's return value itself rather than the
// DWLP_MSGRESULT slot.
bool AnswersDirectly(UINT message) {
  switch (message) {
    case WM_INITDIALOG:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: return true;
    default: return false;
  }
}

bool Usable(HWND hwnd) {
  return IsWindow(hwnd) && (GetWindowLongW(hwnd, GWL_STYLE) & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE;
}

// The focus comes back to the control that had it, or to the first tab stop.
void RestoreFocus(HWND dialog) {
  const HWND saved = DialogDataOf(dialog).savedFocus;
  if (saved != nullptr && Usable(saved) && IsDescendant(dialog, saved)) {
    SetFocus(saved);
    return;
  }
  if (const HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE)) FocusDialogControl(dialog, first);
}

void SaveFocus(HWND dialog) {
  const HWND focus = GetFocus();
  if (focus != nullptr && IsDescendant(dialog, focus)) DialogDataOf(dialog).savedFocus = focus;
}

LRESULT DefaultId(HWND dialog) {
  const WORD id = DialogDataOf(dialog).defaultId;
  return id != 0 ? MAKELONG(id, DC_HASDEFID) : 0;
}

void EraseBackground(HWND dialog, HDC dc) {
  auto brush = reinterpret_cast<HBRUSH>(
      SendMessageW(dialog, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(dialog)));
  if (brush == nullptr) brush = GetSysColorBrush(COLOR_BTNFACE);
  RECT client;
  GetClientRect(dialog, &client);
  FillRect(dc, &client, brush);
}

LRESULT DialogDefault(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: EraseBackground(dialog, reinterpret_cast<HDC>(wParam)); return 1;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        SaveFocus(dialog);
      } else {
        RestoreFocus(dialog);
      }
      return 0;
    case WM_SETFOCUS: RestoreFocus(dialog); return 0;
    case WM_CLOSE: {
      // Closing a dialog is choosing Cancel, unless its Cancel button is disabled.
      const HWND cancel = GetDlgItem(dialog, IDCANCEL);
      if (cancel == nullptr || IsWindowEnabled(cancel)) {
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      }
      return 0;
    }
    case WM_GETFONT: return reinterpret_cast<LRESULT>(DialogDataOf(dialog).font);
    case DM_GETDEFID: return DefaultId(dialog);
    case DM_SETDEFID:
      DialogDataOf(dialog).defaultId = static_cast<WORD>(wParam);
      UpdateDefaultButtonLook(dialog, GetFocus());
      return TRUE;
    case WM_NEXTDLGCTL: {
      const HWND target = LOWORD(static_cast<ULONG_PTR>(lParam)) != 0
                              ? reinterpret_cast<HWND>(wParam)
                              : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0 ? TRUE : FALSE);
      if (target != nullptr && IsDescendant(dialog, target)) FocusDialogControl(dialog, target);
      return 0;
    }
    case WM_NCDESTROY: {
      if (HasDialogData(dialog)) {
        const DialogData& data = DialogDataOf(dialog);
        if (data.ownsFont) DeleteObject(data.font);
        ForgetDialogData(dialog);
      }
      return DefWindowProcW(dialog, message, wParam, lParam);
    }
    default: return DefWindowProcW(dialog, message, wParam, lParam);
  }
}

}  // namespace

namespace winapi::detail {

void FocusDialogControl(HWND dialog, HWND control) {
  if (control == nullptr || !IsWindow(control)) return;
  SetFocus(control);
  if (!IsWindow(control) || GetFocus() != control) return;
  if (HasDialogData(dialog)) DialogDataOf(dialog).savedFocus = control;
  if (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) {
    SendMessageW(control, EM_SETSEL, 0, -1);  // the whole text
  }
  UpdateDefaultButtonLook(dialog, control);
}

void UpdateDefaultButtonLook(HWND dialog, HWND focus) {
  constexpr LRESULT kPushButton = DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON;
  const LRESULT focusCode = focus != nullptr ? SendMessageW(focus, WM_GETDLGCODE, 0, 0) : 0;
  HWND target = nullptr;
  if (focus != nullptr && IsDescendant(dialog, focus) && (focusCode & kPushButton)) {
    target = focus;
  } else if (HasDialogData(dialog) && DialogDataOf(dialog).defaultId != 0) {
    target = GetDlgItem(dialog, DialogDataOf(dialog).defaultId);
  }
  auto setType = [](HWND button, DWORD type) {
    const auto style = static_cast<DWORD>(GetWindowLongW(button, GWL_STYLE));
    SendMessageW(button, BM_SETSTYLE, (style & 0xFFFF & ~BS_TYPEMASK) | type, TRUE);
  };
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (child != target && (SendMessageW(child, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)) {
      setType(child, BS_PUSHBUTTON);
    }
  }
  if (target != nullptr && (SendMessageW(target, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON)) {
    setType(target, BS_DEFPUSHBUTTON);
  }
}

}  // namespace winapi::detail

LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsWindow(dialog)) return 0;
  const auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(dialog, DWLP_DLGPROC));
  if (proc != nullptr) {
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
    const INT_PTR handled = proc(dialog, message, wParam, lParam);
    if (handled != 0) {
      if (AnswersDirectly(message) || !IsWindow(dialog)) return handled;
      return GetWindowLongPtrW(dialog, DWLP_MSGRESULT);
    }
    if (!IsWindow(dialog)) return 0;
  }
  return DialogDefault(dialog, message, wParam, lParam);
}
