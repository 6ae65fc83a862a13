// Helpers of the DKF tests: a rich two-master FONT built in memory, and a textual picture of
// everything a DKF file carries, to compare a font with its reread copy.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fontlib/font/font.h"

namespace fontlib::test {

// Two masters on one axis, glyphs with hints, links, components, both pair lists,
// TrueType commands, Unicode values above and below 0xFFFF, notes, a mark; names, TrueType
// information, stored tables, classes, layout text, instances and master values.
std::unique_ptr<FONT> MakeRichDkfFont();

// Font fields and every glyph part that DKF carries, one line per item.
std::string DkfPicture(const FONT& font);

// The font written as DKF bytes (empty when the writer failed).
std::vector<uint8_t> DkfBytes(FONT* font);

// The first record (by position and tag) where two DKF files differ; empty when equal.
std::string FirstRecordDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

// The bytes read back into a new font; null when the reader failed.
std::unique_ptr<FONT> ReadDkfBytes(const std::vector<uint8_t>& bytes, int kind = 1);

}  // namespace fontlib::test
