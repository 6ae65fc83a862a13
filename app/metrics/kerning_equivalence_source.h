// The Kerning Assistance table: rows of two glyph classes (first letters, second letters),
// each with its "Link all" box, and their way to and from the font document, where entry i of
// KernEqu1, KernEqu2 and their two text lists belongs to row i.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/metrics/equivalence_files.h"
#include "app/metrics/table_view.h"
#include "runtime/core/object.h"

namespace app::metrics {

class KerningEquivalenceSource : public TableDataSource {
 public:
  // Columns: first text, first "Link all", second text, second "Link all".
  int32_t NumberOfRows() override { return static_cast<int32_t>(rows.size()); }
  bool GetItemData(int32_t row, int32_t column, TableItemData& item) override;
  bool SetItemData(int32_t row, int32_t column, const TableItemData& item) override;
  void SetPlaceholder(int32_t column, std::string text);
  void RemoveRow(int32_t row);
  // Inserts after `position` (clamped to -1 .. rows - 1: -1 inserts at the top); answers the
  // new row's index.
  int32_t InsertRowAt(int32_t position, const KernEquRow& row);

  std::vector<KernEquRow> rows;

 private:
  std::array<std::string, 4> placeholders_;
};

// Fills the source from the document's classes (texts rebuilt from the glyphs' characters
// where no text is kept); nothing when the lists disagree in length.
void LoadKerningEquivalences(ObjRef font, KerningEquivalenceSource& source);
// Writes the usable rows (both sides naming glyphs of the font) into the document as classes
// and their cleaned texts; rows that are not usable leave the document.
void StoreKerningEquivalences(ObjRef font, const KerningEquivalenceSource& source);

}  // namespace app::metrics
