// The Kerning Assistance table: rows of two glyph classes (first letters, second letters),
// each with its "Link all" box, and their way to and from the font document, where entry i of
// KernEqu1, KernEqu2 and their two text lists belongs to row i.
#pragma once

#include <cstdint>

#include "app/metrics/equivalence_files.h"
#include "app/metrics/equivalence_rows.h"
#include "runtime/core/object.h"

namespace app::metrics {

// Columns: first text, first "Link all", second text, second "Link all".
class KerningEquivalenceSource : public EquivalenceRows<KernEquRow, 4> {
 public:
  bool GetItemData(int32_t row, int32_t column, TableItemData& item) override;
  bool SetItemData(int32_t row, int32_t column, const TableItemData& item) override;
};

// Fills the source from the document's classes (texts rebuilt from the glyphs' characters
// where no text is kept); nothing when the lists disagree in length.
void LoadKerningEquivalences(ObjRef font, KerningEquivalenceSource& source);
// Writes the usable rows (both sides naming glyphs of the font) into the document as classes
// and their cleaned texts; rows that are not usable leave the document.
void StoreKerningEquivalences(ObjRef font, const KerningEquivalenceSource& source);

}  // namespace app::metrics
