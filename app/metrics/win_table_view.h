// The window form of the editor's tables: a list view in report view whose cells the table
// paints itself from its data source (the list's items carry no text), with an in-place text
// or number editor and a choice editor per choice column, check boxes toggled by a click, the
// type-ahead search, and the list's notices turned into the table's named notifications.
// Dialogs get one through the list-table item (`InstallTableViewMaker`), naming their source and
// columns by the handle `RegisterTableSource` gives.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/metrics/table_view.h"
#include "ui/framework/canvas/window_placement.h"
#include "ui/framework/dialogs/list_table.h"
#include "winapi/controls/listview.h"
#include "winapi/win_types.h"

namespace app::metrics {

class WinTableView : public TableView, public ui::framework::WinTableView {
 public:
  WinTableView(HWND list, std::vector<TableColumn> columns, TableDataSource* source);
  ~WinTableView() override;

  // The table whose list this is; none for another window.
  static WinTableView* OfList(HWND list);

  // TableView.
  void SetDataSource(TableDataSource* source) override;
  int32_t NumberOfColumns() override;
  int32_t NumberOfRows() override;
  void ReloadRows(int32_t count) override;
  void ReloadRow(int32_t row) override;
  void ReloadData() override;
  void SelectRow(int32_t row) override;
  int32_t SelectedRow() override;
  int32_t SelectedRows(int32_t* rows, int32_t capacity) override;
  void EditCell(int32_t row, int32_t column) override;
  void EndEditing() override;
  int32_t ColumnOfTag(int32_t tag) override;

  // The window form's own operations.
  virtual void ReloadCell(int32_t row, int32_t column);
  virtual void ReloadRowRange(int32_t first, int32_t last);
  virtual void ScrollToCell(int32_t row, int32_t column);
  virtual void SelectAll();
  virtual void SetColumn(int32_t index, const TableColumn& column);
  virtual void SetColumnWidth(int32_t tag, int32_t width);
  virtual void CommitEditing();

  // The dialog item's view of the table.
  int SetSource(int32_t source) override;
  void RowsChanged() override;
  int32_t SelectedRow() const override;
  LRESULT CustomDraw(HWND list, NMCUSTOMDRAW* draw) override;

  // Posts what the list's notices and the table's own changes left pending.
  void PostPending();
  HWND List() const { return list_; }
  HWND Editor() const { return editor_; }
  HWND ChoiceEditor(int32_t column) const;
  WNDPROC ListProc() const { return list_proc_; }
  WNDPROC EditorProc() const { return editor_proc_; }
  int32_t EditorKind() const { return editor_kind_; }
  int32_t EditedRow() const { return edited_row_; }
  int32_t EditedColumn() const { return edited_column_; }
  const TableColumn& Column(int32_t index) const { return columns_[static_cast<size_t>(index)]; }

 protected:
  void* NotificationSender() override { return static_cast<ui::framework::WinTableView*>(this); }

 private:
  friend struct TableListInput;
  friend struct TableCellPainter;

  RECT CellRect(int32_t row, int32_t column, int part) const;
  RECT EditorRect(int32_t row, int32_t column, int height) const;
  RECT ChoiceRect(int32_t row, int32_t column) const;
  RECT CheckBoxRect(int32_t row, int32_t column) const;
  int ColumnPixels(int32_t index, int32_t width) const;
  void MakeEditor(bool right_aligned);
  void DestroyEditor();
  void ForEachSelected(const std::function<void(int32_t)>& visit) const;

  HWND list_ = nullptr;
  WNDPROC list_proc_ = nullptr;
  HWND editor_ = nullptr;
  WNDPROC editor_proc_ = nullptr;
  bool editor_right_ = false;
  int editor_height_ = 0;
  int32_t edited_row_ = -1, edited_column_ = -1;
  std::vector<TableColumn> columns_;
  std::vector<HWND> choice_editors_;
  int32_t editor_kind_ = kItemText;
  // The list's own notices land here (the list's window data points at it).
  ui::framework::ListItemChanges changes_{};
};

// Data sources and their columns as the list-table dialog item names them: the handle is the
// item's data source; the item's rows are the tags of the columns it shows, in order (none: all).
int32_t RegisterTableSource(TableDataSource* source, std::vector<TableColumn> columns);
void UnregisterTableSource(int32_t handle);
TableDataSource* RegisteredTableSource(int32_t handle);
// Makes the tables of list-table items from now on.
void InstallTableViewMaker();

}  // namespace app::metrics
