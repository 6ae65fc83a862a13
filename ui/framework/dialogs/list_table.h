// The table view behind list-table dialog items: an owner-drawn table over a list view whose
// rows come from a data source. The metrics windows provide it (`SetTableViewMaker`); until
// they do, making one raises the pending-service failure.
#pragma once

#include <cstdint>

#include "winapi/controls/header.h"
#include "winapi/win_types.h"

namespace ui::framework {

class WinTableView {
 public:
  virtual ~WinTableView() = default;
  // Sets the row source and refreshes; answers the row count shown.
  virtual int SetSource(int32_t source) = 0;
  // Refreshes after the rows changed and posts "NotificationNumberOfRowsChanged".
  virtual void RowsChanged() = 0;
  // Selects one row (all others deselected; a negative row selects none).
  virtual void SelectRow(int32_t row) = 0;
  virtual int32_t SelectedRow() const = 0;
  virtual LRESULT CustomDraw(HWND listView, NMCUSTOMDRAW* draw) = 0;
};

using TableViewMaker = WinTableView* (*)(HWND listView, int32_t rowCount, const int32_t* rows, int32_t dataSource);
void SetTableViewMaker(TableViewMaker maker);
WinTableView* NewWinTableView(HWND listView, int32_t rowCount, const int32_t* rows, int32_t dataSource);
// Null-safe operations.
void TableViewDelete(WinTableView* table);
int TableViewSetSource(WinTableView* table, int32_t source);
void TableViewRowsChanged(WinTableView* table);
void TableViewSelectRow(WinTableView* table, int32_t row);
int32_t TableViewSelectedRow(const WinTableView* table);

// The item's notification filter: hands list-view notifications to `ListItemNotify`, which sets
// the table's flags through the list's window data, and answers false, so that the dialog
// procedure goes on with its own handling.
bool WinTableViewNotifyFilter(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

}  // namespace ui::framework
