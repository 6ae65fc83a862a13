#include "model/edit/edit_copy.h"

#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"

namespace {

// Replaces the copy's value under `tag` (when present) by a copy of its own.
void OwnCopy(ObjRef copy, uint16_t tag, bool deep_list) {
  if (!TagKnown(copy, tag)) return;
  const ObjRef value = TagObject(copy, tag);
  if (value == kNullObject) return;
  const ObjRef own = deep_list ? MListDeepClone(value) : static_cast<ObjRef>(Send(value, kMsgClone));
  PutObject(copy, tag, kTagHandOver, own);
}

}  // namespace

ObjRef CharCloneForEdit(ObjRef character) {
  const ObjRef copy = static_cast<ObjRef>(Send(character, kMsgClone));
  WithCleanupOnFailure(
      [&] {
        OwnCopy(copy, kTagPath, false);
        OwnCopy(copy, kTagStyle, false);
        OwnCopy(copy, kTagBits, true);
        OwnCopy(copy, kTagGuidelines, false);
        OwnCopy(copy, kTagHints, false);
      },
      [&] { SendFree(copy); });
  return copy;
}
