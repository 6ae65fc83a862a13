// The kerning-pair table's data source as the framework's helpers see it: rows of left and
// right glyph entries with the pair's value, the glyph entries in table order, and the glyph
// codes mapped to their table positions. The metrics windows fill and show it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ui::framework::KerningPairs {

struct GlyphEntry {
  int32_t code = 0;
  std::string name;
};

struct Row {
  int32_t left = 0;   // table position of the left glyph, -1 when it has none
  int32_t right = 0;  // table position of the right glyph, -1 when it has none
  double value = 0.0;
};

struct DataSource {
  std::vector<Row> rows;
  std::vector<GlyphEntry> glyphs;
  std::map<int32_t, int32_t> positionOfCode;  // glyph code -> index in `glyphs`
};

}  // namespace ui::framework::KerningPairs

namespace ui::framework {

// Sets the number of rows (a negative count empties the table); new rows are zero.
void KerningItemsResize(KerningPairs::DataSource& source, int32_t count);
// Stores in the row the table position of the glyph with that code, -1 when the glyph is not
// in the list. False, and nothing stored, for a row outside the table.
bool KerningItemSetLeft(KerningPairs::DataSource& source, int32_t row, int32_t code);

}  // namespace ui::framework
