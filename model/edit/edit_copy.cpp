#include "model/edit/edit_copy.h"

#include "model/document/tag_access.h"
#include "model/paths/comp_path.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/atom.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"

namespace {

// Replaces the copy's value under `tag` (when present) by a copy of its own. A copy that
// answers Known and the object put as the tag dictionary does is searched once: the search
// that finds the entry serves its read and the dictionary's own put.
void OwnCopy(ObjRef copy, uint16_t tag, bool deep_list) {
  const bool own_entries = IsKindOf(copy, kClassTagDict) &&
                           KeepsMethodsOf(ClassOf(copy), kClassTagDict, kMsgTagDictKnown, kMsgTagDictPutObj);
  ObjRef value = kNullObject;
  int32_t at = 0;
  if (own_entries) {
    if (!TagDictFind(copy, tag, &at)) return;
    value = static_cast<ObjRef>(TagDictTypedAt(copy, at, kTagObject, nullptr));
  } else {
    if (!TagKnown(copy, tag)) return;
    value = TagObject(copy, tag);
  }
  if (value == kNullObject) return;
  const ObjRef own = deep_list ? MListDeepClone(value) : static_cast<ObjRef>(Send(value, kMsgClone));
  if (own_entries) {
    // Copying a value leaves the character's entries where they were; should a value's copy
    // have moved them, the put searches again.
    const bool in_place = at < ArrayGetCount(copy) && TagDictEntryAt(copy, at).tag == tag;
    if (in_place) {
      TagDictPutAt(copy, at, true, tag, kTagHandOver | kTagObject, own);
    } else {
      TagDictPutEntry(copy, tag, kTagHandOver | kTagObject, own);
    }
  } else {
    PutObject(copy, tag, kTagHandOver, own);
  }
}

// The outline and the hints are copied right after the character, and mostly lie out of the
// cache: asked for before the character is copied, they arrive meanwhile. Only a character
// that reads its entries as the tag dictionary does is read ahead, so the look sends nothing.
// Answers the outline.
ObjRef FetchOwnedValues(ObjRef character) {
  if (!IsKindOf(character, kClassArray) ||
      !KeepsMethodsOf(ClassOf(character), kClassTagDict, kMsgTagDictKnown)) {
    return kNullObject;
  }
  ObjRef outline = kNullObject;
  for (const uint16_t tag : {kTagPath, kTagHints}) {
    const auto value = static_cast<ObjRef>(TagDictGetTyped(character, tag, kTagObject, nullptr));
    if (value == kNullObject || !IsLiveHandle(value)) continue;
    __builtin_prefetch(HandleData(value));
    if (tag == kTagPath) outline = value;
  }
  return outline;
}

// The outline's list, its outline arrived while the character was copied: the outline's copy
// reads the list first.
void FetchOutlineList(ObjRef outline) {
  if (outline == kNullObject || ClassOf(outline) != kClassCompPath) return;
  const ObjRef list = CompPathList(outline);
  if (list != kNullObject && IsLiveHandle(list)) __builtin_prefetch(HandleData(list));
}

}  // namespace

ObjRef CharCloneForEdit(ObjRef character) {
  const ObjRef outline = FetchOwnedValues(character);
  const ObjRef copy = static_cast<ObjRef>(Send(character, kMsgClone));
  FetchOutlineList(outline);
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
