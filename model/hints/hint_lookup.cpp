#include "model/hints/hint_lookup.h"

#include "model/document/tag_access.h"
#include "model/hints/char_hints.h"
#include "model/tag_numbers.h"

ObjRef CharacterHintSet(ObjRef character) {
  return TagObjectIfKnown(character, kTagHints);
}

ObjRef ExistingHintList(ObjRef set, int32_t type) {
  return GetHintOfType(set, type, 1);
}

int32_t ExistingHintCount(ObjRef set, int32_t type) {
  return CharHintCount(set, type);
}

Hint HintAtIndex(ObjRef list, int32_t index) {
  Hint hint;
  GetNdxHint(list, index, &hint);
  return hint;
}
