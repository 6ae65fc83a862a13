// The rows of a list pane shown in the pane's list view: one line per data-source row, one
// column per title, redrawn from the source whenever the rows change. A small stand-in for the
// table view of the metrics windows until that one takes list-table items.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/licence/table_data_source.h"
#include "winapi/win_types.h"

namespace licence {

void SetTableColumns(HWND listView, const std::vector<std::string>& titles);
void FillTableRows(HWND listView, TableDataSource& source, int columns);
std::int32_t TableSelectedRow(HWND listView);
void SelectTableRow(HWND listView, std::int32_t row);

// Typing a row's first cell: an edit control laid over the cell, holding its text and the
// focus, until the text is taken back (the control then goes).
HWND BeginCellEdit(HWND listView, std::int32_t row, const std::string& text);
std::string EndCellEdit(HWND edit);

}  // namespace licence
