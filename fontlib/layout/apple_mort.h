// An Apple 'mort' (glyph metamorphosis) table made from the layout's "MORT" feature: its single
// substitutions become one noncontextual subtable of vertical forms, switched by the vertical
// substitution feature of Apple's feature registry.
#pragma once

#include <cstdint>
#include <vector>

namespace fontlib::layout {

class OT_DATA;

// The table: one chain whose default flags turn the subtable on, three feature entries
// (vertical substitution on, off, and the closing all-typographic-features entry) and one
// noncontextual subtable for vertical text, whose single-entry lookup (format 6) maps every
// glyph of the feature's single substitutions to its substitute, by glyph id, ended by
// (0xFFFF, 0xFFFF). A glyph substituted twice keeps its first substitute. Empty when the
// layout has no such feature, the feature no substitution, or the table would not fit its
// 16-bit fields.
std::vector<uint8_t> ConvertAATMort(const OT_DATA* layout);

}  // namespace fontlib::layout
