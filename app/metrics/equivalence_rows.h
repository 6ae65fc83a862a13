// The row list both assistance tables keep (kerning classes, metric classes): rows edited in
// place, each column's placeholder text, and insertion and removal by the table's row index.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/metrics/table_view.h"

namespace app::metrics {

template <typename Row, size_t kColumns>
class EquivalenceRows : public TableDataSource {
 public:
  int32_t NumberOfRows() override { return static_cast<int32_t>(rows.size()); }

  void SetPlaceholder(int32_t column, std::string text) {
    if (IsIndex(column, kColumns)) placeholders_[static_cast<size_t>(column)] = std::move(text);
  }

  void RemoveRow(int32_t row) {
    if (IsIndex(row, rows.size())) rows.erase(rows.begin() + row);
  }

  // Inserts after `position` (clamped to -1 .. rows - 1: -1 inserts at the top); answers the
  // new row's index.
  int32_t InsertRowAt(int32_t position, const Row& row) {
    const int32_t after = std::clamp(position, -1, NumberOfRows() - 1);
    rows.insert(rows.begin() + (after + 1), row);
    return after + 1;
  }

  std::vector<Row> rows;

 protected:
  static bool IsIndex(int32_t index, size_t size) { return index >= 0 && static_cast<size_t>(index) < size; }
  const std::string& Placeholder(int32_t column) const { return placeholders_[static_cast<size_t>(column)]; }

 private:
  std::array<std::string, kColumns> placeholders_;
};

}  // namespace app::metrics
