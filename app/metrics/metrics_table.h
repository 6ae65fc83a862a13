// The metrics window's numeric table (its row labels are the info view's): one column per glyph
// of the line, with the glyph, its advance, its first and second sidebearings and its kerning with
// the glyph before, in the units the user sees. A value typed into a cell is checked for its
// row and stored as one undoable command on the font's document; the kerning cell of the
// first glyph has no glyph before it and takes nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/metrics/metric_edits.h"
#include "app/metrics/table_view.h"
#include "app/metrics/win_table_view.h"
#include "runtime/numeric/em_units.h"
#include "runtime/core/object.h"
#include "runtime/numeric/em_units.h"

namespace app::metrics {

// The user sees the font's own units: while the scope lives, values are converted with the
// font's em and stored em.
EmUnitScope FontEmScope(ObjRef font);

inline constexpr int32_t kMetricsTableRows = 5;  // glyph, advance, first, second, kerning

class MetricsTableSource : public TableDataSource {
 public:
  // `changed` runs after a stored edit (the line's glyphs or their metrics changed).
  MetricsTableSource(ObjRef font, ObjRef manager, std::function<void()> changed);
  // The line shown: its columns are read again.
  void SetLine(ObjRef line);
  // Vertical metrics: the rows show the vertical advance, the top and bottom sidebearings and
  // the vertical kerning (read again with the next SetLine).
  void SetVertical(bool on) { vertical_ = on; }
  int32_t Columns() const { return static_cast<int32_t>(columns_.size()); }

  int32_t NumberOfRows() override { return kMetricsTableRows; }
  bool GetItemData(int32_t row, int32_t column, TableItemData& item) override;
  bool SetItemData(int32_t row, int32_t column, const TableItemData& item) override;

  // Shows the live values of the column of the line's glyph `index` while the metric tool
  // drags it: every column of that glyph or pair follows.
  void ShowLive(int32_t index, const ColumnMetrics& data);

  // The row of the table a metric row is shown in, and back.
  static MetricRow RowMetric(int32_t row) { return static_cast<MetricRow>(row + 1); }

 private:
  ObjRef font_, manager_;
  ObjRef line_ = kNullObject;
  std::vector<ColumnMetrics> columns_;
  std::function<void()> changed_;
  bool vertical_ = false;
};

// The user sees the font's own units: values are converted with its em and stored em.
EmUnitScope FontEmScope(ObjRef font);

// The metrics table in the window: a cell taken for editing tells the window its glyph's index
// in the line and its row (the column's glyph becomes the selected one, edited in that row).
class MetricsWinTable : public WinTableView {
 public:
  MetricsWinTable(HWND list, std::vector<TableColumn> columns, TableDataSource* source,
                  std::function<void(int32_t glyph, int32_t row)> editing)
      : WinTableView(list, std::move(columns), source), editing_(std::move(editing)) {}
  void EditCell(int32_t row, int32_t column) override;

 private:
  std::function<void(int32_t, int32_t)> editing_;
};

// The table's columns for a line of `glyphs` glyphs: one number column per glyph (its tag the
// glyph's index in the line).
std::vector<TableColumn> MetricsTableColumns(int32_t glyphs);

}  // namespace app::metrics
