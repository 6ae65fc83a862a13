// The generator's embedded bitmaps: the depth-1 strikes attached to the font's glyphs written
// as 'EBDT' and 'EBLC' in glyph order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "truetype/bitmap_strikes.h"

namespace fontlib {
class FONT;
}

namespace truetype {

class TTF;

// The strikes of the glyphs (the font's glyph `order[i]` is glyph i), each with its ascender
// and descender over its images.
std::vector<SbitStrike> StrikesOfGlyphs(const fontlib::FONT& font, const std::vector<int32_t>& order);
// Puts the tables built from those strikes into the font (nothing when no glyph has a
// bitmap); false with the reason when they cannot be built.
bool AddEmbeddedBitmapTables(TTF& ttf, const fontlib::FONT& font, const std::vector<int32_t>& order, std::string* reason);

}  // namespace truetype
