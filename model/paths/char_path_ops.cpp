#include "model/paths/char_path_ops.h"

#include "model/paths/point_types.h"
#include "model/tag_numbers.h"
#include "runtime/collections/tag_dict.h"

namespace {

ObjRef TagObjectOf(ObjRef character, uint16_t tag) {
  return static_cast<ObjRef>(TagDictGetTyped(character, tag, kTagObject, nullptr));
}

ObjRef FontOf(ObjRef character) {
  const ObjRef font = TagObjectOf(character, kTagFont);
  return font != kNullObject && IsLiveHandle(font) && IsKindOf(font, kClassTagDict) ? font : kNullObject;
}

}  // namespace

void CharRunPathOp(ObjRef character) {
  OutlineCheckStructure(TagObjectOf(character, kTagPath), FontOf(character));
}

bool CharRunPathOpResult(ObjRef character) {
  CharCleanupPaths(TagObjectOf(character, kTagPath), FontOf(character));
  return false;
}
