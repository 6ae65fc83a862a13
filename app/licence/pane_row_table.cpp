/*
 * Uses a Win32 list view as a text table, driven by window messages. SetTableColumns comes first
 * and only adds columns; FillTableRows can then be repeated whenever the source changes. No state
 * is kept here: the caller holds the edit handle from BeginCellEdit and gives it to EndCellEdit,
 * which destroys the control.
 */
#include "app/licence/pane_row_table.h"

#include "bytes/text_conversion.h"
#include "ui/framework/dialogs/dialog_controls.h"
#include "winapi/controls/edit.h"
#include "winapi/controls/listview.h"
#include "winapi/user.h"

namespace licence {

void SetTableColumns(HWND listView, const std::vector<std::string>& titles) {
  if (listView == nullptr) return;
  RECT r{};
  GetClientRect(listView, &r);
  const int width = titles.empty() ? 0 : int(r.right - r.left) / int(titles.size());
  for (std::size_t i = 0; i < titles.size(); ++i) {
    std::u16string title = bytes::Utf8ToWide(titles[i]);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    // The first of several columns gets half a share: 300 pixels and three titles give 50, 100 and
    // 100.
    column.cx = i == 0 && titles.size() > 1 ? width / 2 : width;
    column.pszText = reinterpret_cast<LPWSTR>(title.data());
    column.iSubItem = int(i);
    SendMessageW(listView, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
  }
}

void FillTableRows(HWND listView, TableDataSource& source, int columns) {
  if (listView == nullptr) return;
  // Read before the rows are deleted, since deleting them loses the selection.
  const std::int32_t selected = TableSelectedRow(listView);
  SendMessageW(listView, LVM_DELETEALLITEMS, 0, 0);
  for (std::int32_t row = 0; row < source.rowCount(); ++row) {
    for (int column = 0; column < columns; ++column) {
      CellQuery query;
      source.getCell(row, column, query);
      std::u16string text = bytes::Utf8ToWide(query.text.value_or(""));
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = row;
      item.iSubItem = column;
      item.pszText = reinterpret_cast<LPWSTR>(text.data());
      // Column 0 creates the row and the later columns fill its subitems, so column 0 must come
      // first.
      SendMessageW(listView, column == 0 ? LVM_INSERTITEMW : LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    }
  }
  // Restored by index, not by content; old row 4 is dropped when only 4 rows remain.
  if (selected >= 0 && selected < source.rowCount()) SelectTableRow(listView, selected);
}

std::int32_t TableSelectedRow(HWND listView) {
  if (listView == nullptr) return -1;
  return std::int32_t(SendMessageW(listView, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
}

void SelectTableRow(HWND listView, std::int32_t row) {
  if (listView == nullptr) return;
  LVITEMW item{};
  item.mask = LVIF_STATE;
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = 0;
  // Item -1 addresses all rows, so this clears the old selection; a negative row stops there.
  SendMessageW(listView, LVM_SETITEMSTATE, WPARAM(-1), reinterpret_cast<LPARAM>(&item));
  if (row < 0) return;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(listView, LVM_SETITEMSTATE, WPARAM(row), reinterpret_cast<LPARAM>(&item));
}

HWND BeginCellEdit(HWND listView, std::int32_t row, const std::string& text) {
  if (listView == nullptr) return nullptr;
  RECT r{};
  // The message reads left as the kind of rectangle wanted, then overwrites it with the result.
  r.left = LVIR_BOUNDS;
  if (!SendMessageW(listView, LVM_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&r))) return nullptr;
  const HWND parent = GetParent(listView);
  // The edit control is a child of the list view's parent, so both corners are converted to that
  // window's coordinates.
  MapWindowPoints(listView, parent, reinterpret_cast<POINT*>(&r), 2);
  const std::u16string wide = bytes::Utf8ToWide(text);
  const HWND edit = CreateWindowExW(0, u"EDIT", reinterpret_cast<LPCWSTR>(wide.c_str()),
                                    WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, r.left, r.top,
                                    r.right - r.left, r.bottom - r.top, parent, nullptr, nullptr, nullptr);
  if (edit == nullptr) return nullptr;
  // Raised above its sibling, the list view, which it overlaps.
  SetWindowPos(edit, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetFocus(edit);
  return edit;
}

std::string EndCellEdit(HWND edit) {
  // The control may already be gone, for instance with its parent; the result then looks like
  // empty text.
  if (edit == nullptr || !IsWindow(edit)) return {};
  std::string text = ui::framework::GetWindowTextUTF8(edit);
  DestroyWindow(edit);
  return text;
}

}  // namespace licence
