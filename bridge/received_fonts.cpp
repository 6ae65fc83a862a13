#include "bridge/received_fonts.h"

#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/arrays.h"
#include "runtime/core/atom.h"

namespace bridge {

void FreeFontDocument(ObjRef font) {
  if (font == kNullObject) return;
  const ObjRef document = TagKnown(font, kTagDocument) ? TagObject(font, kTagDocument) : kNullObject;
  if (document == kNullObject) return SendFree(font);
  // The document holds the font; freeing the document releases it.
  SendFree(document);
}

void FreeReceivedFonts(ObjRef result) {
  if (result == kNullObject) return;
  if (!IsKindOf(result, kClassOidArray)) return FreeFontDocument(result);
  for (int32_t i = 0; i < ArrayGetCount(result); ++i) FreeFontDocument(OidArrayGet(result, static_cast<uint16_t>(i)));
  Release(result);
}

}  // namespace bridge
