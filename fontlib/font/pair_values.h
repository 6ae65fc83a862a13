// The per-master values of one kerning pair of a glyph, for the font's kerning passes.
#pragma once

#include <cstdint>

namespace fontlib {

class GLYPH;

// The per-master values of pair `pair` of list 0 (first) or 1 (second); null when none.
int16_t* PairValues(GLYPH* glyph, int list, int32_t pair);
const int16_t* PairValues(const GLYPH* glyph, int list, int32_t pair);
// Appends a pair with the partner to the first list, one value per master of the glyph,
// without looking for a pair it already has; the value block is made when there is none.
void AppendPairValues(GLYPH* glyph, int32_t partner, const int16_t* values);

}  // namespace fontlib
