// The rows of the Kerning Pairs dialog: a copy of one of a font's kerning dictionaries as
// (first glyph, second glyph, offset) rows sorted by the glyphs' names, the names sorted
// bytewise with the empty name first, and the copy's way back into the font when the dialog
// is accepted.
//
// A glyph of a pair that has no name in the font's encoding (or is not in the font at all)
// still gets a name entry, "#" and its code, so its pairs are shown and written back like
// the others instead of being lost.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/metrics/table_view.h"
#include "runtime/core/object.h"

namespace app::metrics {

class KerningPairsSource : public TableDataSource {
 public:
  // Columns: first glyph, second glyph, offset.
  int32_t NumberOfRows() override { return RowCount(); }
  int32_t RowCount() const { return static_cast<int32_t>(rows_.size()); }
  bool GetItemData(int32_t row, int32_t column, TableItemData& item) override;
  bool SetItemData(int32_t row, int32_t column, const TableItemData& item) override;
  int32_t FindRow(int32_t start, std::string_view prefix) override;

  void RemoveAllRows();
  void SetNameCount(int32_t n);
  void SetNameText(int32_t position, std::string text);
  void SetNameCharacter(int32_t position, int32_t character);
  void SortNames();
  int32_t NameCount() const { return static_cast<int32_t>(names_.size()); }
  const std::string& NameAt(int32_t position) const;
  int32_t CharacterAt(int32_t position) const;
  // The name position of the character; -1 when it has none.
  int32_t PositionOfCharacter(int32_t character) const;

  void SetRowCount(int32_t n);
  void SetRowFirst(int32_t row, int32_t character);
  void SetRowSecond(int32_t row, int32_t character);
  void SetRowOffset(int32_t row, double offset);
  void SortRows();
  int32_t FirstOf(int32_t row) const;
  int32_t SecondOf(int32_t row) const;
  double OffsetOf(int32_t row) const;
  int32_t CharacterOfFirst(int32_t row) const;
  int32_t CharacterOfSecond(int32_t row) const;
  // The first row at or after `start` matching both positions (a negative one matches any).
  int32_t FindPair(int32_t first, int32_t second, int32_t start) const;
  int32_t CountPairs(int32_t first, int32_t second) const;
  void RemoveRow(int32_t row);
  // Inserts before the first greater row (by first, then second); duplicates are kept.
  int32_t InsertRow(int32_t first, int32_t second, double offset);

 private:
  struct Name {
    int32_t character = 0;
    std::string text;
  };
  struct Row {
    int32_t first = 0, second = 0;
    double offset = 0;
  };
  std::vector<Name> names_;
  std::vector<std::pair<int32_t, int32_t>> index_;  // (character, position) by character
  std::vector<Row> rows_;
};

// The font's kerning dictionary of the direction; none when the font has none.
ObjRef KerningPairsDictionary(ObjRef font, bool vertical);
// Fills the source from the font's pairs (offsets in the units the user sees); nothing when
// the font has no such dictionary or no glyphs.
void LoadKerningPairs(ObjRef font, KerningPairsSource& source, bool vertical);
// Replaces the font's pairs of the direction by the rows (a new dictionary when it has none;
// offsets rounded half away from zero in stored units; a 0 offset drops its pair) and posts
// "DictChanged" with the dictionary. Not undoable.
void StoreKerningPairs(ObjRef font, const KerningPairsSource& source, bool vertical);

}  // namespace app::metrics
