// Bitmap strikes (bitmap fonts of one size, their characters bitmap characters): the classes'
// own behaviour (defaults, transforms, trimming against the outline font) and the metrics a
// strike keeps from its characters' bitmaps.
#pragma once

#include <cstdint>

#include "model/bitmaps/mono_bitmap.h"
#include "runtime/core/object.h"

namespace bitmaps {

// The characters of a strike in code order, with their numbers.
template <class Visit>
void ForEachStrikeChar(ObjRef strike, Visit&& visit);

// The smallest box holding both (either may be empty).
GlyphRect UnionOfBoxes(const GlyphRect& a, const GlyphRect& b);
// An inclusive pixel box as its outer edges: right and top one pixel further.
GlyphRect OuterBox(GlyphRect inclusive);

// The inked box of a character's bitmap (pixels, inclusive corners), the bitmap reduced to its
// ink first when `minimize`; the empty bounds when the character has no bitmap.
GlyphRect CharInkBox(ObjRef bitmap_character, bool minimize);

// Sets the strike's maxAscent and maxDescent to the highest top and deepest bottom over its
// characters' bitmaps (all but `skip`), starting from its ascent and descent; a change posts
// the strike's DictChanged.
void RecomputeStrikeExtents(ObjRef strike, ObjRef skip);
// Recomputes a strike's ascent, descent and leading from the outline font (when given), its
// bbox from its characters' ink and its maxAscent and maxDescent from both.
void BitmapFontUpdateMetrics(ObjRef strike, ObjRef outline_font);
// BitmapFontUpdateMetrics for every strike of the document's list under `list_tag`.
void UpdateStrikesMetrics(ObjRef document, uint16_t list_tag);

// DictInit and Transform of BitmapFont; DictInit, Transform and TrimDict of BitmapCharacter.
void InstallStrikeMethods();

}  // namespace bitmaps

#include "runtime/collections/dict.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"

template <class Visit>
void bitmaps::ForEachStrikeChar(ObjRef strike, Visit&& visit) {
  const ObjRef chars = strike != kNullObject ? TagObjectIfKnown(strike, kTagChars) : kNullObject;
  if (chars == kNullObject) return;
  for (int32_t i = 0; i < DictGetCount(chars); ++i) {
    uint32_t key = 0, value = 0;
    DictElement(chars, i, &key, &value);
    if (value != 0) visit(static_cast<int32_t>(key), static_cast<ObjRef>(value));
  }
}
