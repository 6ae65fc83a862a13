/*
 * Serves a table of glyph metrics from a cached vector with one entry per glyph of the line. Reads
 * convert the cached values into user units under a scope built from the font's em values. A write
 * goes the other way: the value is checked and committed to the document, then the whole cache is
 * read again before the owner is told. SetLine must come first, as the table has no columns until
 * then.
 */
#include "app/metrics/metrics_table.h"

#include <algorithm>

#include "app/metrics/glyph_label.h"
#include "app/metrics/line_edits.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/numeric/em_units.h"

namespace app::metrics {
namespace {

// A stored value in the units the user sees (the converse of the typed value's conversion).
double Shown(Fixed stored) { return FontToInternalUnits(stored) / 65536.0; }

}  // namespace

EmUnitScope FontEmScope(ObjRef font) {
  const Fixed em = TagReal(font, kTagEm), stored = TagReal(font, kTagUserEm);
  // A value of zero or less falls back to the setting in force.
  return EmUnitScope(em > 0 ? em : GetFontUnitsPerEm(), stored > 0 ? stored : GetInternalUnitsPerEm());
}

MetricsTableSource::MetricsTableSource(ObjRef font, ObjRef manager, std::function<void()> changed)
    : font_(font), manager_(manager), changed_(std::move(changed)) {}

void MetricsTableSource::SetLine(ObjRef line) {
  line_ = line;
  columns_ = LineColumns(font_, line_, vertical_);
}

bool MetricsTableSource::GetItemData(int32_t row, int32_t column, TableItemData& item) {
  if (row < 0 || row >= kMetricsTableRows || column < 0 || column >= Columns()) return false;
  if (item.kind == kItemTextColor || item.kind == kItemPlaceholder) return false;
  // Not used by name, but Shown converts with the em values this scope sets, so it has to live
  // until the values are read.
  const EmUnitScope units = FontEmScope(font_);
  const ColumnMetrics& c = columns_[static_cast<size_t>(column)];
  switch (RowMetric(row)) {
    case MetricRow::kGlyph:
      item.kind = kItemText;
      item.text = MetricsGlyphLabel(c.code, font_).value_or(GlyphNameLabel(c.code, font_));
      return true;
    case MetricRow::kAdvance: item.number = Shown(c.advance); break;
    case MetricRow::kFirst: item.number = Shown(c.first); break;
    case MetricRow::kSecond: item.number = Shown(c.second); break;
    case MetricRow::kKerning:
      if (column == 0) return false;  // no glyph before the first
      item.number = Shown(c.kern);
      break;
  }
  item.kind = kItemNumber;
  return true;
}

bool MetricsTableSource::SetItemData(int32_t row, int32_t column, const TableItemData& item) {
  if (row < 0 || row >= kMetricsTableRows || column < 0 || column >= Columns()) return false;
  const ColumnMetrics& c = columns_[static_cast<size_t>(column)];
  const MetricRow metric = RowMetric(row);
  if (metric == MetricRow::kGlyph) return false;  // the glyph row is typed through the text line
  const EmUnitScope units = FontEmScope(font_);
  Fixed value = 0;
  // The checker takes text, so the number is formatted first.
  const std::string text = FormatTableNumber(item.number, 2);
  if (CheckMetricValue(text, metric, c, MetricLimit(font_), &value) != CellCheck::kAccepted) return false;
  if (!CommitMetricValue(manager_, font_, c, metric, value, vertical_)) return false;
  // c refers into columns_ and must not be used after this line. A glyph can stand in the line
  // more than once, so all columns are read again.
  columns_ = LineColumns(font_, line_, vertical_);
  if (changed_) changed_();
  return true;
}

void MetricsTableSource::ShowLive(int32_t index, const ColumnMetrics& data) {
  // Changes the cache only; the next SetLine or stored edit overwrites it.
  if (index >= 0 && static_cast<size_t>(index) < columns_.size()) SetColumnData(columns_, index, data);
}

void MetricsWinTable::EditCell(int32_t row, int32_t column) {
  WinTableView::EditCell(row, column);
  // The base call may leave no cell in edit, so the position is asked for afterwards. The callback
  // takes the glyph first, then the row.
  if (EditedRow() >= 0 && EditedColumn() >= 0 && editing_) editing_(EditedColumn(), EditedRow());
}

std::vector<TableColumn> MetricsTableColumns(int32_t glyphs) {
  // A negative count gives an empty list instead of a huge size.
  std::vector<TableColumn> columns(static_cast<size_t>(std::max(glyphs, 0)));
  for (int32_t i = 0; i < glyphs; ++i) {
    columns[static_cast<size_t>(i)].Init(i, kItemNumber, 36, 0);
    columns[static_cast<size_t>(i)].decimals = 0;
  }
  return columns;
}

}  // namespace app::metrics
