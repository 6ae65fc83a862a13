#include "fontlib/font/glyph_references.h"

#include "fontlib/glyph/glyph.h"

namespace fontlib {

namespace {

bool Removed(int32_t g, const int32_t* map, int32_t count) { return g >= 0 && g < count && map[g] < 0; }

}  // namespace

void RenumberGlyphReferences(GLYPH* glyph, const int32_t* map, int32_t count) {
  if (glyph == nullptr || map == nullptr) return;
  for (int32_t i = glyph->firstPairs.count - 1; i >= 0; --i) {
    if (Removed(glyph->firstPairs.data[i], map, count)) glyph->RemovePair(glyph->firstPairs.data[i]);
  }
  for (int32_t i = glyph->secondPairs.count - 1; i >= 0; --i) {
    if (Removed(glyph->secondPairs.data[i], map, count)) glyph->RemovePair2(glyph->secondPairs.data[i]);
  }
  if (glyph->components != nullptr) {
    for (int32_t i = glyph->components->count - 1; i >= 0; --i) {
      if (Removed(glyph->components->data[i].glyph, map, count)) glyph->components->Remove(i, 1, true);
    }
  }
  glyph->RemapPairGlyphs(map, count);
}

int16_t* PairValues(GLYPH* glyph, int list, int32_t pair) {
  KERNVALUES* values = list == 0 ? glyph->firstValues : glyph->secondValues;
  if (values == nullptr || pair < 0 || pair >= values->count) return nullptr;
  return values->At(pair);
}

const int16_t* PairValues(const GLYPH* glyph, int list, int32_t pair) {
  return PairValues(const_cast<GLYPH*>(glyph), list, pair);
}

}  // namespace fontlib
