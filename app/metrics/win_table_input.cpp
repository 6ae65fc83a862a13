// The table's mouse and keys: the list's procedure starts editors, toggles check boxes, selects
// all and drives the type-ahead search; the text editor's procedure commits, cancels and keeps
// a number editor's text a valid number.
#include <string>

#include "app/metrics/win_table_view.h"
#include "bytes/utf.h"
#include "winapi/controls/combobox.h"
#include "winapi/controls/edit.h"
#include "winapi/user.h"

namespace app::metrics {

struct TableListInput {
  // A left click on a cell of an editable column; true when the list must not see the click.
  static bool Click(WinTableView& table, POINT at, WPARAM keys) {
    if (keys & (MK_CONTROL | MK_SHIFT)) return false;
    LVHITTESTINFO hit{at, 0, -1, -1};
    if (SendMessageW(table.list_, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)) < 0) return false;
    const int32_t row = hit.iItem, column = hit.iSubItem;
    if (column < 0 || column >= table.NumberOfColumns() || table.Column(column).read_only) return false;
    TableDataSource* source = table.source_;
    switch (table.Column(column).kind) {
      case kItemCheckBox: {
        const RECT box = table.CheckBoxRect(row, column);
        TableItemData data;
        if (!PtInRect(&box, at) || source == nullptr || !source->GetItemData(row, column, data)) return false;
        data.check_state = data.check_state ? 0 : 1;
        source->SetItemData(row, column, data);
        table.SelectRow(row);
        table.ReloadRow(row);
        return true;
      }
      case kItemChoice: {
        HWND choice = table.ChoiceEditor(column);
        const RECT r = table.ChoiceRect(row, column);
        if (choice != nullptr && !IsWindowVisible(choice) && PtInRect(&r, at)) table.EditCell(row, column);
        return false;
      }
      default: {
        const bool selected = (SendMessageW(table.list_, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) & LVIS_SELECTED) != 0;
        if (!IsWindowVisible(table.editor_) && selected) {
          table.EditCell(row, column);
          return true;
        }
        return false;
      }
    }
  }

  static void TypeAhead(WinTableView& table, WPARAM character) {
    static TypeAheadSearch search;  // shared by every table, as typing is
    if (table.source_ == nullptr || character < 0x20) return;
    const std::string typed = bytes::Utf16ToUtf8(std::u16string(1, static_cast<char16_t>(character)));
    const bool restarted = search.Type(typed, GetTickCount());
    const int32_t selected = table.SelectedRow();
    const int32_t row = search.FindRow(*table.source_, selected, restarted);
    if (row >= 0 && row != selected) table.SelectRow(row);
  }
};

LRESULT CALLBACK TableListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  WinTableView* table = WinTableView::OfList(list);
  if (table == nullptr) return DefWindowProcW(list, message, wParam, lParam);
  const WNDPROC own = table->ListProc();
  switch (message) {
    case WM_LBUTTONDOWN: {
      if (TableListInput::Click(*table, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, wParam)) return 0;
      const LRESULT answer = CallWindowProcW(own, list, message, wParam, lParam);
      table->PostPending();
      return answer;
    }
    case WM_KEYDOWN: {
      if (wParam == 'A' && (GetKeyState(VK_CONTROL) & 0x8000)) table->SelectAll();
      const LRESULT answer = CallWindowProcW(own, list, message, wParam, lParam);
      table->PostPending();
      return answer;
    }
    case WM_CHAR: {
      TableListInput::TypeAhead(*table, wParam);
      const LRESULT answer = CallWindowProcW(own, list, message, wParam, lParam);
      table->PostPending();
      return answer;
    }
    case WM_COMMAND:
      if (HIWORD(wParam) == CBN_SELENDOK) {
        table->CommitEditing();
      } else if (HIWORD(wParam) == CBN_SELENDCANCEL) {
        table->EndEditing();
      }
      return CallWindowProcW(own, list, message, wParam, lParam);
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_MOUSEWHEEL:
      table->CommitEditing();
      return CallWindowProcW(own, list, message, wParam, lParam);
    case WM_DESTROY:
      table->SetNotificationsEnabled(false);
      return CallWindowProcW(own, list, message, wParam, lParam);
    default: return CallWindowProcW(own, list, message, wParam, lParam);
  }
}

LRESULT CALLBACK TableEditorProc(HWND editor, UINT message, WPARAM wParam, LPARAM lParam) {
  WinTableView* table = WinTableView::OfList(GetParent(editor));
  if (table == nullptr || table->Editor() != editor) return DefWindowProcW(editor, message, wParam, lParam);
  const WNDPROC own = table->EditorProc();
  const auto filtered = [&] {
    // The change is applied, then undone when a number editor would hold an invalid number.
    char16_t before[1024] = {};
    GetWindowTextW(editor, before, 1024);
    DWORD start = 0, end = 0;
    SendMessageW(editor, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const LRESULT answer = CallWindowProcW(own, editor, message, wParam, lParam);
    if (table->EditorKind() == kItemNumber) {
      char16_t after[1024] = {};
      GetWindowTextW(editor, after, 1024);
      const bool negative = table->Column(table->EditedColumn()).allow_negative != 0;
      if (!IsValidTableNumberText(bytes::Utf16ToUtf8(after), negative)) {
        SetWindowTextW(editor, before);
        SendMessageW(editor, EM_SETSEL, start, end);
      }
    }
    return answer;
  };
  switch (message) {
    case WM_KILLFOCUS:
      if (table->EditedRow() >= 0) table->CommitEditing();
      return CallWindowProcW(own, editor, message, wParam, lParam);
    case WM_GETDLGCODE: return wParam == VK_TAB ? 0 : DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
      if (wParam == VK_RETURN) return table->CommitEditing(), 0;
      if (wParam == VK_ESCAPE) return table->EndEditing(), 0;
      if (wParam == VK_DELETE) return filtered();
      return CallWindowProcW(own, editor, message, wParam, lParam);
    case WM_CHAR:
      // Return and Escape also come as characters when a key handler up the chain took their
      // key-down; either way they end the edit once.
      if (wParam == '\r') return table->CommitEditing(), 0;
      if (wParam == 0x1B) return table->EndEditing(), 0;
      return filtered();
    case WM_CUT:
    case WM_PASTE:
    case WM_CLEAR: return filtered();
    default: return CallWindowProcW(own, editor, message, wParam, lParam);
  }
}

}  // namespace app::metrics
