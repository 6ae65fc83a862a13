/*
 * Fetches a character's outline and font and hands both to the structure check or the clean-up.
 * Both lookups go by message, and a tag the character lacks gives the null object, which is passed
 * on as it is.
 */
#include "model/paths/char_path_ops.h"

#include "model/paths/point_types.h"
#include "model/tag_numbers.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/message_numbers.h"

namespace {

ObjRef TagObjectOf(ObjRef character, uint16_t tag) {
  if (character == kNullObject || Send(character, kMsgTagDictKnown, int32_t(tag)) == 0) return kNullObject;
  return static_cast<ObjRef>(Send(character, kMsgTagDictGet, int32_t(tag)));
}

ObjRef FontOf(ObjRef character) {
  const ObjRef font = TagObjectOf(character, kTagFont);
  // Liveness is tested first, since the class test needs an object behind the handle.
  return font != kNullObject && IsLiveHandle(font) && IsKindOf(font, kClassTagDict) ? font : kNullObject;
}

}  // namespace

ObjRef CharOutline(ObjRef character) { return TagObjectOf(character, kTagPath); }

void CharRunPathOp(ObjRef character) {
  // An outline of contours alone needs neither the font nor the check.
  const ObjRef outline = CharOutline(character);
  if (OutlineHasComponents(outline)) OutlineCheckStructure(outline, FontOf(character));
}

bool CharRunPathOpResult(ObjRef character) {
  CharCleanupPaths(CharOutline(character), FontOf(character));
  return false;
}
