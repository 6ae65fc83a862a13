// The edit field of drop-down and simple combo boxes. The combo box puts its own procedure
// over the edit's: the keys that work the list (F4, Alt+arrows, Up and Down, Page Up and Down,
// Enter and Escape while the list is open) go to the combo box, and the focus of the field is
// the combo box's. The field's text changes become CBN_EDITUPDATE and CBN_EDITCHANGE, and
// typed text is matched to an item when the open list closes.
#include "winapi/controls.h"
#include "winapi/controls/combobox_internal.h"
#include "winapi/controls/control_support.h"
#include "winapi/controls/listbox_internal.h"
#include "winapi/user.h"

namespace winapi::detail {

namespace {

ComboBox* ComboOfEdit(HWND edit) {
  HWND combo = GetParent(edit);
  return combo != nullptr ? ComboBoxOf(combo) : nullptr;
}

bool ListKey(WPARAM key, bool dropped) {
  switch (key) {
    case VK_F4:
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: return true;
    case VK_RETURN:
    case VK_ESCAPE: return dropped;
    default: return false;
  }
}

std::u16string EditText(HWND edit) {
  const int length = static_cast<int>(SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0));
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  const int got = GetWindowTextW(edit, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return text;
}

LRESULT CALLBACK ComboEditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  ComboBox* cb = ComboOfEdit(hwnd);
  if (cb == nullptr || cb->editProc == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  const WNDPROC own = cb->editProc;
  switch (message) {
    case WM_KEYDOWN:
      if (ListKey(wParam, cb->dropped)) return SendMessageW(cb->self, WM_KEYDOWN, wParam, lParam);
      break;
    case WM_SYSKEYDOWN:
      if (wParam == VK_DOWN || wParam == VK_UP) return SendMessageW(cb->self, WM_SYSKEYDOWN, wParam, lParam);
      break;
    case WM_CHAR:
      // Enter and Escape close an open list and are not typed.
      if ((wParam == u'\r' || wParam == 0x1B) && cb->dropped) return 0;
      break;
    case WM_GETDLGCODE: {
      LRESULT code = CallWindowProcW(own, hwnd, message, wParam, lParam);
      const auto* msg = reinterpret_cast<const MSG*>(lParam);
      if (cb->dropped && msg != nullptr && msg->message == WM_KEYDOWN &&
          (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
        code |= DLGC_WANTMESSAGE;
      }
      return code;
    }
    case WM_SETFOCUS: {
      const LRESULT result = CallWindowProcW(own, hwnd, message, wParam, lParam);
      CallWindowProcW(own, hwnd, EM_SETSEL, 0, -1);
      ComboFocusGained(*cb);
      return result;
    }
    case WM_KILLFOCUS: {
      const LRESULT result = CallWindowProcW(own, hwnd, message, wParam, lParam);
      ComboFocusLost(*cb, reinterpret_cast<HWND>(wParam));
      return result;
    }
    case WM_NCDESTROY: {
      SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(own));
      cb->editProc = nullptr;
      return CallWindowProcW(own, hwnd, message, wParam, lParam);
    }
    default: break;
  }
  return CallWindowProcW(own, hwnd, message, wParam, lParam);
}

}  // namespace

void CreateComboEdit(ComboBox& cb, const CREATESTRUCTW& cs) {
  const auto style = static_cast<DWORD>(cs.style);
  DWORD editStyle = WS_CHILD | WS_VISIBLE;
  if (style & CBS_AUTOHSCROLL) editStyle |= ES_AUTOHSCROLL;
  if (style & CBS_UPPERCASE) editStyle |= ES_UPPERCASE;
  if (style & CBS_LOWERCASE) editStyle |= ES_LOWERCASE;
  cb.edit = CreateWindowExW(0, u"EDIT", cs.lpszName, editStyle, 0, 0, 0, 0, cb.self,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kComboEditId)), cs.hInstance, nullptr);
  if (cb.edit == nullptr) return;
  SendMessageW(cb.edit, WM_SETFONT, reinterpret_cast<WPARAM>(ControlFont(cb.self)), FALSE);
  cb.editProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(cb.edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ComboEditProc)));
}

void SetEditText(ComboBox& cb, const std::u16string& text) {
  if (cb.edit == nullptr) return;
  cb.settingText = true;
  SetWindowTextW(cb.edit, text.c_str());
  cb.settingText = false;
  if (GetFocus() == cb.edit) SendMessageW(cb.edit, EM_SETSEL, 0, -1);
}

void MatchEditText(ComboBox& cb) {
  const std::u16string typed = EditText(cb.edit);
  const int current = static_cast<int>(SendMessageW(cb.list, LB_GETCURSEL, 0, 0));
  if (current >= 0 && ComboItemText(cb, current) == typed) return;
  const LRESULT found =
      SendMessageW(cb.list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(typed.c_str()));
  SendMessageW(cb.list, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
}

void ShowTypedInList(const ComboBox& cb) {
  if (cb.edit == nullptr) return;
  const std::u16string typed = EditText(cb.edit);
  const auto text = reinterpret_cast<LPARAM>(typed.c_str());
  LRESULT found = SendMessageW(cb.list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), text);
  if (found == LB_ERR) found = SendMessageW(cb.list, LB_FINDSTRING, static_cast<WPARAM>(-1), text);
  SendMessageW(cb.list, LB_SETCURSEL, static_cast<WPARAM>(typed.empty() ? -1 : found), 0);
}

void EditNotification(ComboBox& cb, WORD code) {
  if (cb.settingText) return;
  if (code == EN_UPDATE) {
    NotifyParent(cb.self, CBN_EDITUPDATE);
    return;
  }
  if (code != EN_CHANGE) return;
  if (cb.dropped) ShowTypedInList(cb);
  NotifyParent(cb.self, CBN_EDITCHANGE);
}

LRESULT EditLimitText(const ComboBox& cb, WPARAM limit) {
  if (cb.edit == nullptr) return CB_ERR;
  SendMessageW(cb.edit, EM_LIMITTEXT, limit, 0);
  return TRUE;
}

LRESULT EditGetSel(const ComboBox& cb, WPARAM start, LPARAM end) {
  if (cb.edit == nullptr) return CB_ERR;
  return SendMessageW(cb.edit, EM_GETSEL, start, end);
}

LRESULT EditSetSel(const ComboBox& cb, LPARAM range) {
  if (cb.edit == nullptr) return CB_ERR;
  // Each half is a signed 16-bit position: -1 as the start removes the selection, as the end
  // means the end of the text.
  const auto start = static_cast<SHORT>(LOWORD(static_cast<ULONG_PTR>(range)));
  const auto end = static_cast<SHORT>(HIWORD(static_cast<ULONG_PTR>(range)));
  SendMessageW(cb.edit, EM_SETSEL, static_cast<WPARAM>(static_cast<INT_PTR>(start)), end);
  return TRUE;
}

}  // namespace winapi::detail
