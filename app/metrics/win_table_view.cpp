/*
 * Runs an editable table on top of a list view whose items only stand for rows. Reloading brings
 * the number of list rows in line with the data source, which stays the owner of the values.
 * EditCell records the edited cell and lays an edit or combo box over it, CommitEditing writes the
 * content back to the source, and EndEditing clears the record and hides the child window. The
 * list's notices gather in changes_ until PostPending turns them into the table's notifications.
 */
#include "app/metrics/win_table_view.h"

#include <algorithm>
#include <map>

#include "bytes/utf.h"
#include "ui/framework/notifications/notification_center.h"
#include "winapi/controls/combobox.h"
#include "winapi/controls/edit.h"
#include "winapi/dialog.h"
#include "winapi/gdi.h"
#include "winapi/user.h"

namespace app::metrics {

LRESULT CALLBACK TableListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK TableEditorProc(HWND editor, UINT message, WPARAM wParam, LPARAM lParam);

namespace {

constexpr int kEditorDialogHeight = 10;  // the in-place editor's height in vertical dialog units
constexpr int kChoiceDropRows = 30;       // a dropped choice list is this many cells high

std::map<HWND, WinTableView*>& Tables() {
  static std::map<HWND, WinTableView*> tables;
  return tables;
}

HWND MakeChild(const char16_t* kind, HWND parent, DWORD style, int x, int y, int width, int height) {
  HWND child = CreateWindowExW(0, kind, u"", style, x, y, width, height, parent, nullptr, nullptr, nullptr);
  if (child != nullptr) SendMessageW(child, WM_SETFONT, SendMessageW(parent, WM_GETFONT, 0, 0), FALSE);
  return child;
}

}  // namespace

WinTableView::WinTableView(HWND list, std::vector<TableColumn> columns, TableDataSource* source) : list_(list) {
  SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  // The list's own notices (through the dialog's filter) set the first five pending flags.
  SetWindowLongPtrW(list_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&changes_));
  // Entered before the procedure is swapped, so OfList already finds the table when TableListProc
  // gets its first message.
  Tables()[list_] = this;
  list_proc_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(list_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TableListProc)));
  // The high word of the base units is the height of 8 vertical dialog units: with 16 pixels, 16 *
  // 10 / 8 makes the editor 20 pixels high.
  editor_height_ = std::max(1, HIWORD(GetDialogBaseUnits()) * kEditorDialogHeight / 8);
  MakeEditor(false);
  // Both vectors get their full size before the loop, as SetColumn refuses an index beyond
  // NumberOfColumns and writes into both. The source comes last, because loading its rows walks
  // the finished columns.
  columns_.resize(columns.size());
  choice_editors_.assign(columns.size(), nullptr);
  for (size_t i = 0; i < columns.size(); ++i) SetColumn(static_cast<int32_t>(i), columns[i]);
  SetDataSource(source);
}

WinTableView::~WinTableView() {
  if (list_ != nullptr) {
    // The list window is not destroyed here, so it gets its own procedure back and loses its
    // pointer to changes_; a later message or notice would otherwise reach a destroyed object.
    SetWindowLongPtrW(list_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(list_proc_));
    SetWindowLongPtrW(list_, GWLP_USERDATA, 0);
    Tables().erase(list_);
  }
  DestroyEditor();
  for (HWND choice : choice_editors_) {
    if (choice != nullptr) DestroyWindow(choice);
  }
}

WinTableView* WinTableView::OfList(HWND list) {
  const auto it = Tables().find(list);
  return it == Tables().end() ? nullptr : it->second;
}

void WinTableView::DestroyEditor() {
  if (editor_ == nullptr) return;
  // The edit's own procedure frees what it keeps when the window goes.
  SetWindowLongPtrW(editor_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editor_proc_));
  DestroyWindow(editor_);
  editor_ = nullptr;
}

// Replaces the editor window, so a handle taken from Editor() earlier is dead afterwards. The new
// window starts hidden, and its original procedure is kept for DestroyEditor to restore.
void WinTableView::MakeEditor(bool right_aligned) {
  DestroyEditor();
  const DWORD style = WS_CHILD | WS_BORDER | ES_AUTOHSCROLL | (right_aligned ? ES_RIGHT : 0);
  editor_ = MakeChild(u"edit", list_, style, 0, 0, 10, editor_height_);
  editor_right_ = right_aligned;
  editor_proc_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(editor_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TableEditorProc)));
}

void WinTableView::SetDataSource(TableDataSource* source) {
  // A null source is ignored, so SetSource with an unknown handle leaves the table on the source
  // it had.
  if (source == nullptr) return;
  TableView::SetDataSource(source);
  ReloadData();
}

int32_t WinTableView::NumberOfColumns() { return static_cast<int32_t>(columns_.size()); }
int32_t WinTableView::NumberOfRows() { return static_cast<int32_t>(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0)); }

void WinTableView::ReloadData() {
  SetPending(kNumberOfRowsChanged);
  ReloadRows(0);
  ui::framework::PostNotification(TableNotificationName(kNumberOfRowsChanged), NotificationSender());
}

void WinTableView::ReloadRows(int32_t count) {
  const int32_t source_rows = source_ != nullptr ? source_->NumberOfRows() : 0;
  // A count below 1 means all rows: the larger of source and list, so that surplus list rows fall
  // in the range and get deleted. With both empty the range is 0 to -1 and nothing happens.
  ReloadRowRange(0, (count < 1 ? std::max(source_rows, NumberOfRows()) : count) - 1);
}

void WinTableView::ReloadRowRange(int32_t first, int32_t last) {
  if (last < first) return;
  bool deleted = false;
  // With 3 source rows and 5 list rows the range is 0 to 4: rows 0 to 2 reload, then row 3 is
  // deleted twice while last drops to 2. The index stays put on a deletion because the next row
  // moves up into its place.
  for (int32_t i = first; i <= last;) {
    if (source_ != nullptr && i < source_->NumberOfRows()) {
      ReloadRow(i++);
    } else {
      // The list shrinks under the loop.
      SendMessageW(list_, LVM_DELETEITEM, static_cast<WPARAM>(i), 0);
      --last;
      deleted = true;
    }
  }
  // An editor left open on a row that is gone would show the old row's value over the rows
  // left, and its commit would reach a row it never belonged to: it goes without storing.
  if (deleted && edited_row_ >= NumberOfRows()) EndEditing();
  // Keeps only the first row still selected and scrolls to it; with none left it passes -1, which
  // just clears. Either way SelectRow posts the notices the deletions left pending.
  if (deleted) SelectRow(SelectedRow());
  for (int32_t i = first; i <= last; ++i) SendMessageW(list_, LVM_UPDATE, static_cast<WPARAM>(i), 0);
  InvalidateRect(list_, nullptr, FALSE);
}

void WinTableView::ReloadRow(int32_t row) {
  // Every row of the source exists in the list, also one whose first cell shows nothing (or a
  // table without columns, whose rows still have their places).
  if (row >= NumberOfRows()) {
    char16_t empty[1] = {0};
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = empty;
    SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  for (int32_t c = 0; c < NumberOfColumns(); ++c) ReloadCell(row, c);
  SendMessageW(list_, LVM_UPDATE, static_cast<WPARAM>(row), 0);
}

void WinTableView::ReloadCell(int32_t row, int32_t column) {
  // The list's items hold no text: they only make the rows exist; the painter draws the values.
  char16_t empty[1] = {0};
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = row;
  item.iSubItem = column;
  item.pszText = empty;
  SendMessageW(list_, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

void WinTableView::ForEachSelected(const std::function<void(int32_t)>& visit) const {
  for (int i = static_cast<int>(SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)); i >= 0;
       i = static_cast<int>(SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED))) {
    visit(i);
  }
}

void WinTableView::SelectRow(int32_t row) {
  LVITEMW off{};
  off.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  // The rows are collected first, as clearing one during the walk would change the selection being
  // searched.
  std::vector<int32_t> selected;
  ForEachSelected([&](int32_t i) { selected.push_back(i); });
  for (int32_t i : selected) SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&off));
  if (row >= 0) {
    LVITEMW on{};
    on.state = on.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&on));
    ScrollToCell(row, -1);
  }
  PostPending();
}

int32_t WinTableView::SelectedRow() {
  return static_cast<int32_t>(SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}
int32_t WinTableView::SelectedRow() const { return const_cast<WinTableView*>(this)->SelectedRow(); }

// Returns the full selection count even when fewer rows fit: 5 selected rows with a capacity of 3
// write 3 and return 5.
int32_t WinTableView::SelectedRows(int32_t* rows, int32_t capacity) {
  const auto count = static_cast<int32_t>(SendMessageW(list_, LVM_GETSELECTEDCOUNT, 0, 0));
  if (rows == nullptr || capacity <= 0) return count;
  int32_t written = 0;
  ForEachSelected([&](int32_t i) {
    if (written < capacity) rows[written++] = i;
  });
  return count;
}

void WinTableView::SelectAll() {
  if (GetWindowLongW(list_, GWL_STYLE) & LVS_SINGLESEL) return;
  LVITEMW on{};
  on.state = on.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&on));
  PostPending();
}

void WinTableView::ScrollToCell(int32_t row, int32_t) {
  // The window layer's list shows its columns from its left edge and scrolls by rows only, so
  // making the row visible brings the cell into view.
  if (row >= 0 && row < NumberOfRows()) SendMessageW(list_, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

int WinTableView::ColumnPixels(int32_t index, int32_t width) const {
  // A width of 0 or more is in horizontal dialog units, 4 to a base unit: 50 with a base width of
  // 8 gives 100 pixels. A negative width takes what the columns before it leave: 400 client pixels
  // after columns of 100 and 120 give 180.
  if (width >= 0) return width * LOWORD(GetDialogBaseUnits()) / 4;
  RECT client{};
  GetClientRect(list_, &client);
  int used = 0;
  const int count = static_cast<int>(columns_.size());
  for (int c = 0; c < count && c != index; ++c) used += static_cast<int>(SendMessageW(list_, LVM_GETCOLUMNWIDTH, c, 0));
  return std::max(0, static_cast<int>(client.right) - used);
}

void WinTableView::SetColumn(int32_t index, const TableColumn& column) {
  if (index < 0 || index >= NumberOfColumns()) return;
  std::u16string title = bytes::Utf8ToUtf16(column.title);
  if (title.size() > 256) title.resize(256);
  LVCOLUMNW header{};
  header.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
  header.fmt = LVCFMT_CENTER;
  header.cx = ColumnPixels(index, column.width);
  header.pszText = title.data();
  header.iSubItem = index;
  SendMessageW(list_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&header));
  columns_[static_cast<size_t>(index)] = column;
  HWND& choice = choice_editors_[static_cast<size_t>(index)];
  if (choice != nullptr) DestroyWindow(choice);
  choice = nullptr;
  if (column.kind == kItemChoice && column.choices != nullptr) {
    choice = MakeChild(u"combobox", list_, WS_CHILD | CBS_HASSTRINGS | CBS_DROPDOWNLIST, 0, 0, 10, editor_height_);
    // The combo box has no sorting style, so its index equals the entry's place in the chain,
    // which is what the choice field holds and the painter counts to.
    for (const TableChoice* entry = column.choices; entry != nullptr; entry = entry->next) {
      const std::u16string text = bytes::Utf8ToUtf16(entry->text);
      SendMessageW(choice, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
  }
}

void WinTableView::SetColumnWidth(int32_t tag, int32_t width) {
  const int32_t index = ColumnOfTag(tag);
  if (index >= 0) SendMessageW(list_, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(index), ColumnPixels(index, width));
}

int32_t WinTableView::ColumnOfTag(int32_t tag) {
  // The search runs backwards, so of several columns with the same tag the last one answers.
  for (int32_t c = NumberOfColumns() - 1; c >= 0; --c) {
    if (columns_[static_cast<size_t>(c)].tag == tag) return c;
  }
  return -1;
}

HWND WinTableView::ChoiceEditor(int32_t column) const {
  return column >= 0 && column < static_cast<int32_t>(choice_editors_.size()) ? choice_editors_[static_cast<size_t>(column)]
                                                                             : nullptr;
}

RECT WinTableView::CellRect(int32_t row, int32_t column, int part) const {
  // LVM_GETSUBITEMRECT reads its input from the rectangle itself: the part in left, the column in
  // top. If the call fails, the caller gets an empty rectangle.
  RECT r{part, column, 0, 0};
  if (!SendMessageW(list_, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r))) return RECT{};
  return r;
}

// The label rectangle shrunk by 2 pixels, centred vertically on `height` (the odd pixel going to
// the bottom) and moved right by 1 pixel.
RECT WinTableView::EditorRect(int32_t row, int32_t column, int height) const {
  // A label of 10 to 110 by 40 to 60 shrinks to 12 to 108 by 42 to 58. For a height of 20 the top
  // is 42 + (16 - 20) / 2 = 40, giving 13 to 109 by 40 to 60.
  RECT r = CellRect(row, column, LVIR_LABEL);
  InflateRect(&r, -2, -2);
  const int top = r.top + (r.bottom - r.top - height) / 2;
  return RECT{r.left + 1, top, r.right + 1, top + height};
}

RECT WinTableView::ChoiceRect(int32_t row, int32_t column) const {
  HWND choice = ChoiceEditor(column);
  RECT size{};
  // The combo box's own height is used, so the painted frame and the live control take the same
  // place.
  if (choice != nullptr) GetWindowRect(choice, &size);
  return EditorRect(row, column, choice != nullptr ? size.bottom - size.top : editor_height_);
}

RECT WinTableView::CheckBoxRect(int32_t row, int32_t column) const {
  constexpr int kBox = 13;
  // A cell of 100 to 160 by 40 to 60 puts the box at 123 to 136 by 43 to 56.
  const RECT cell = CellRect(row, column, LVIR_BOUNDS);
  const int left = cell.left + (cell.right - cell.left - kBox) / 2;
  const int top = cell.top + (cell.bottom - cell.top - kBox) / 2;
  return RECT{left, top, left + kBox, top + kBox};
}

void WinTableView::EditCell(int32_t row, int32_t column) {
  if (column < 0 || column >= NumberOfColumns() || source_ == nullptr) return;
  const TableColumn& descriptor = columns_[static_cast<size_t>(column)];
  if (descriptor.kind == kItemCheckBox) return;
  TableItemData data;
  if (!source_->GetItemData(row, column, data)) return;
  // An edit still open is stored first, while edited_row_ and edited_column_ name its cell.
  // Scrolling follows, before any rectangle is computed, as the rectangles depend on the scroll
  // position.
  if (edited_row_ >= 0) CommitEditing();
  ScrollToCell(row, column);
  edited_row_ = row;
  edited_column_ = column;
  if (descriptor.kind == kItemChoice) {
    HWND choice = ChoiceEditor(column);
    if (choice == nullptr) return;
    SendMessageW(choice, CB_SETCURSEL, static_cast<WPARAM>(data.choice), 0);
    const RECT r = ChoiceRect(row, column);
    const int count = static_cast<int>(SendMessageW(choice, CB_GETCOUNT, 0, 0));
    // The window height of a drop-down combo box includes its dropped list: a field of 20 pixels
    // gets 600 when there are entries, and stays at 20 without.
    const int height = (r.bottom - r.top) * (count > 0 ? kChoiceDropRows : 1);
    MoveWindow(choice, r.left, r.top, r.right - r.left, height, TRUE);
    ShowWindow(choice, SW_SHOW);
    SetFocus(choice);
    SendMessageW(choice, CB_SHOWDROPDOWN, TRUE, 0);
    return;
  }
  // The source's answer decides, not the column, so a text row in a number column is edited as
  // text. Alignment is fixed when the edit is created, so a change of side needs a new window.
  editor_kind_ = data.kind == kItemNumber ? kItemNumber : kItemText;
  const bool right = editor_kind_ == kItemNumber;
  if (right != editor_right_) MakeEditor(right);
  const std::u16string text = editor_kind_ == kItemNumber ? bytes::Utf8ToUtf16(FormatTableNumber(data.number, descriptor.decimals))
                                                          : bytes::Utf8ToUtf16(data.text);
  SetWindowTextW(editor_, text.c_str());
  const RECT r = EditorRect(row, column, editor_height_);
  MoveWindow(editor_, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  ShowWindow(editor_, SW_SHOW);
  SetWindowPos(editor_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetFocus(editor_);
  SendMessageW(editor_, EM_SETSEL, 0, -1);
}

void WinTableView::CommitEditing() {
  if (edited_row_ < 0 || source_ == nullptr) return;
  // The item is read afresh and only the edited field is changed, so the other fields go back as
  // the source gave them.
  TableItemData data;
  if (!source_->GetItemData(edited_row_, edited_column_, data) || data.kind == kItemCheckBox) return;
  HWND choice = ChoiceEditor(edited_column_);
  if (data.kind == kItemChoice) {
    if (choice != nullptr && IsWindowVisible(choice)) data.choice = static_cast<int32_t>(SendMessageW(choice, CB_GETCURSEL, 0, 0));
  } else if (IsWindowVisible(editor_)) {
    char16_t buffer[1024] = {};
    GetWindowTextW(editor_, buffer, 1024);
    const std::string text = bytes::Utf16ToUtf8(buffer);
    if (data.kind == kItemNumber) {
      data.number = ParseTableNumber(text);
    } else {
      data.text = text;
    }
  }
  // Kept in a local so that ReloadRow gets the right row even if the source's SetItemData ends
  // editing and resets edited_row_.
  const int32_t row = edited_row_;
  source_->SetItemData(row, edited_column_, data);
  ReloadRow(row);
  EndEditing();
}

void WinTableView::EndEditing() {
  // Cleared first: hiding a focused editor takes its focus, which would commit again.
  const int32_t column = edited_column_;
  edited_row_ = edited_column_ = -1;
  ShowWindow(editor_, SW_HIDE);
  if (HWND choice = ChoiceEditor(column)) ShowWindow(choice, SW_HIDE);
  SetFocus(list_);
}

void WinTableView::PostPending() {
  // Copied and cleared before posting, so notices that arrive while receivers run are kept for the
  // next call instead of being wiped.
  const ui::framework::ListItemChanges seen = changes_;
  changes_ = {};
  if (seen.removed) SetPending(kItemRemoved);
  if (seen.added) SetPending(kItemAdded);
  if (seen.deselected) SetPending(kItemDeselected);
  if (seen.selected) SetPending(kItemSelected);
  if (seen.selectionChanged) SetPending(kSelectionChanged);
  PostPendingNotifications();
}

int WinTableView::SetSource(int32_t source) {
  SetDataSource(RegisteredTableSource(source));
  return NumberOfRows();
}

void WinTableView::RowsChanged() { ReloadData(); }

}  // namespace app::metrics
