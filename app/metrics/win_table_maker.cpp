// The list-table dialog item's tables: registered data sources with their columns, and the
// maker the dialog manager calls when a dialog with a list-table item opens.
#include <map>

#include "app/metrics/win_table_view.h"

namespace app::metrics {
namespace {

struct TableSource {
  TableDataSource* source = nullptr;
  std::vector<TableColumn> columns;
};

struct TableSources {
  std::map<int32_t, TableSource> by_handle;
  // Handles start at 1 and count up, so a handle dropped by UnregisterTableSource is not handed
  // out again, and 0 is not a handle that names a source.
  int32_t next = 1;
};
TableSources& Sources() {
  static TableSources sources;
  return sources;
}

ui::framework::WinTableView* MakeTable(HWND list, int32_t tag_count, const int32_t* tags, int32_t handle) {
  const auto it = Sources().by_handle.find(handle);
  if (list == nullptr || it == Sources().by_handle.end()) return nullptr;
  std::vector<TableColumn> columns;
  if (tag_count <= 0 || tags == nullptr) {
    columns = it->second.columns;
  } else {
    // The item's tags set the order, not the registration: columns registered as 1, 2, 3 with tags
    // {3, 1} show as 3, 1. A tag that no column has adds nothing, and a repeated tag repeats its
    // column.
    for (int32_t i = 0; i < tag_count; ++i) {
      for (const TableColumn& column : it->second.columns) {
        if (column.tag == tags[i]) columns.push_back(column);
      }
    }
  }
  return new WinTableView(list, std::move(columns), it->second.source);
}

}  // namespace

int32_t RegisterTableSource(TableDataSource* source, std::vector<TableColumn> columns) {
  const int32_t handle = Sources().next++;
  Sources().by_handle[handle] = TableSource{source, std::move(columns)};
  return handle;
}

// Erasing an unknown handle does nothing. Tables already made were handed the source pointer
// itself, so unregistering does not detach them from the source.
void UnregisterTableSource(int32_t handle) { Sources().by_handle.erase(handle); }

TableDataSource* RegisteredTableSource(int32_t handle) {
  const auto it = Sources().by_handle.find(handle);
  return it == Sources().by_handle.end() ? nullptr : it->second.source;
}

void InstallTableViewMaker() { ui::framework::SetTableViewMaker(MakeTable); }

}  // namespace app::metrics
