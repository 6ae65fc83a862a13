#include "fontlib/font/pair_values.h"

#include "fontlib/glyph/glyph.h"

namespace fontlib {

int16_t* PairValues(GLYPH* glyph, int list, int32_t pair) {
  KERNVALUES* values = list == 0 ? glyph->firstValues : glyph->secondValues;
  if (values == nullptr || pair < 0 || pair >= values->count) return nullptr;
  return values->At(pair);
}

const int16_t* PairValues(const GLYPH* glyph, int list, int32_t pair) {
  return PairValues(const_cast<GLYPH*>(glyph), list, pair);
}

void AppendPairValues(GLYPH* glyph, int32_t partner, const int16_t* values) {
  if (glyph->firstValues == nullptr) glyph->firstValues = new KERNVALUES(glyph->masters, true);
  glyph->firstPairs.Append(&partner, 1);
  glyph->firstValues->Append(values, 1);
}

}  // namespace fontlib
