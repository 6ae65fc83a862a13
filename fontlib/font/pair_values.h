// The per-master values of one kerning pair of a glyph, for the font's kerning passes.
#pragma once

#include <cstdint>

namespace fontlib {

class GLYPH;

// The per-master values of pair `pair` of list 0 (first) or 1 (second); null when none.
int16_t* PairValues(GLYPH* glyph, int list, int32_t pair);
const int16_t* PairValues(const GLYPH* glyph, int list, int32_t pair);

}  // namespace fontlib
