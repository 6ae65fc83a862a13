#include "model/bitmaps/display_strike.h"

#include "model/bitmaps/glyph_preview.h"
#include "model/document/font_document.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict.h"

namespace bitmaps {

ObjRef DisplayStrike(ObjRef document, bool create) {
  if (document == kNullObject || !TagKnown(document, kTagScreenCache)) return kNullObject;
  const ObjRef strike = QlmDocGetBMFont(document, kTagScreenCache, kDisplayStrikeSize, create, kBMFontExact);
  // A strike made here holds bitmap characters from the start.
  if (strike != kNullObject && create && TagObjectIfKnown(strike, kTagChars) == kNullObject) {
    AddCharList(strike, kClassBitmapCharacter);
  }
  return strike;
}

void FontViewVisitGlyphBitmaps(ObjRef font, bool drop) {
  const ObjRef strike = DisplayStrike(TagObjectIfKnown(font, kTagDocument), true);
  const ObjRef chars = TagObjectIfKnown(font, kTagChars);
  if (strike == kNullObject || chars == kNullObject) return;
  // A strike without characters (the one an opened font's window makes) holds no render
  // cache: nothing to visit for each of the font's characters.
  const ObjRef shownChars = TagObjectIfKnown(strike, kTagChars);
  if (shownChars == kNullObject || !IsKindOf(shownChars, kClassLODict) || DictGetCount(shownChars) == 0) return;
  for (int32_t i = 0; i < DictGetCount(chars); ++i) {
    uint32_t code = 0, character = 0;
    DictElement(chars, i, &code, &character);
    if (character == kNullObject) continue;
    const ObjRef shown = FontGetChar(strike, static_cast<int32_t>(code), nullptr, false);
    if (shown == kNullObject) continue;
    if (drop) {
      CharDropRenderCache(shown);
    } else {
      (void)CharForgetRenderCache(shown);
    }
  }
}

}  // namespace bitmaps
