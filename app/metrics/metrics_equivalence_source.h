// The Metrics Assistance table: one metric class a row (base glyph, which of left, right and
// width follow it, the other glyphs, an offset with its unit, the two links) and its way to
// and from the font document, where entry i of MetEqu and of the two text lists belongs to
// row i.
#pragma once

#include <cstdint>

#include "app/metrics/equivalence_files.h"
#include "app/metrics/equivalence_rows.h"
#include "runtime/core/object.h"

namespace app::metrics {

// Columns 0-8: base, left, right, width, other glyphs, offset, unit (0 "em", 1 "%"), link to
// base, link all. Of left, right and width at most two stay ticked.
class MetricsEquivalenceSource : public EquivalenceRows<MetricEquRow, 9> {
 public:
  bool GetItemData(int32_t row, int32_t column, TableItemData& item) override;
  bool SetItemData(int32_t row, int32_t column, const TableItemData& item) override;
};

// Fills the source from the document's classes; offsets in units mode are shown in the
// user's units.
void LoadMetricEquivalences(ObjRef font, MetricsEquivalenceSource& source);
// Writes the usable rows into the document as classes with their base and member texts;
// rows that are not usable leave the document.
void StoreMetricEquivalences(ObjRef font, const MetricsEquivalenceSource& source);

}  // namespace app::metrics
