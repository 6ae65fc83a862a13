#include "ui/framework/dialogs/list_table.h"

#include "runtime/core/pending_service.h"
#include "ui/framework/canvas/window_placement.h"

namespace ui::framework {

namespace {
TableViewMaker g_maker = nullptr;
}

void SetTableViewMaker(TableViewMaker maker) { g_maker = maker; }

WinTableView* NewWinTableView(HWND listView, int32_t rowCount, const int32_t* rows, int32_t dataSource) {
  if (g_maker == nullptr) PendingService("table views of list-table dialog items (NewWinTableView)", "metrics windows (app/metrics)");
  return g_maker == nullptr ? nullptr : g_maker(listView, rowCount, rows, dataSource);
}

void TableViewDelete(WinTableView* table) { delete table; }
int TableViewSetSource(WinTableView* table, int32_t source) { return table == nullptr ? 0 : table->SetSource(source); }
void TableViewRowsChanged(WinTableView* table) {
  if (table != nullptr) table->RowsChanged();
}
void TableViewSelectRow(WinTableView* table, int32_t row) {
  if (table != nullptr) table->SelectRow(row);
}
int32_t TableViewSelectedRow(const WinTableView* table) { return table == nullptr ? -1 : table->SelectedRow(); }

bool WinTableViewNotifyFilter(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  ListItemNotify(dialog, message, wParam, lParam, result);
  return false;
}

}  // namespace ui::framework
