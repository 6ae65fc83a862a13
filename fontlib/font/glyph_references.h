// Small glyph services the font's glyph-set operations need: following a glyph renumbering
// in the pair lists and components (dropping what points at removed glyphs), and reading
// a pair's values.
#pragma once

#include <cstdint>

namespace fontlib {

class GLYPH;

// map: old glyph index -> new index, negative for a removed glyph; count entries. Pairs
// and components that name a removed glyph are dropped; indexes outside the map are kept.
void RenumberGlyphReferences(GLYPH* glyph, const int32_t* map, int32_t count);

// The per-master values of pair `pair` of list 0 (first) or 1 (second); null when none.
int16_t* PairValues(GLYPH* glyph, int list, int32_t pair);
const int16_t* PairValues(const GLYPH* glyph, int list, int32_t pair);

}  // namespace fontlib
