#include "app/fontwindow/paste_char.h"

#include "app/facts/fact_names.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/paths/char_path_ops.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"

namespace fontwindow {
namespace {

ObjRef Present(ObjRef dict, uint16_t tag) { return TagKnown(dict, tag) ? TagObject(dict, tag) : kNullObject; }

ObjRef CopyOf(ObjRef object) { return ObjRef(Send(object, kMsgClone)); }

// Stores a copy of the source's value under the tag (the target keeps the copy).
void PutCopy(ObjRef target, uint16_t tag, ObjRef value) { PutObject(target, tag, kTagHandOver, CopyOf(value)); }

void Announce(ObjRef target, uint16_t tag) { Send(target, kMsgTagDictChanged, int32_t(tag)); }

ObjRef FontOfTarget(ObjRef target) { return Present(target, kTagFont); }

// A pasted outline is cleaned up as every outline operation ends: whole triples, every point
// typed, automatic handles placed, components of missing glyphs dropped.
void CleanUpOutline(ObjRef character) { CharRunPathOpResult(character); }

// Through the edit command, the clean-up runs again when the paste is undone or redone.
void CleanUpTargetOutline(ObjRef target) {
  if (IsKindOf(target, kClassEDictCommand)) {
    Send(target, kMsgEDictDoProc, reinterpret_cast<void*>(&CleanUpOutline));
  } else {
    CleanUpOutline(target);
  }
}

// The character that receives a bitmap: the target, or, when it keeps no bitmap list, the
// background character of its code (an edit command is pointed at that character).
ObjRef BitmapReceiver(ObjRef target) {
  if (Present(target, kTagBits) != kNullObject) return target;
  const ObjRef font = FontOfTarget(target);
  const ObjRef document = font != kNullObject ? Present(font, kTagDocument) : kNullObject;
  const ObjRef background = document != kNullObject ? Present(document, kTagBackground) : kNullObject;
  if (background == kNullObject) return kNullObject;
  const ObjRef character = ObjRef(Send(background, kMsgBGGetChar, TagLong(target, kTagCharNum), font));
  if (IsKindOf(target, kClassEDictCommand)) {
    Send(target, kMsgSetChar, character);
    return target;
  }
  return character;
}

// Appends the source's bitmaps (a list, or one bitmap) to a copy of the receiver's list.
void AppendBitmaps(ObjRef receiver, ObjRef bits) {
  ObjRef added = kNullObject;
  if (IsKindOf(bits, kClassMListExt)) {
    added = Retain(CopyOf(bits));
  } else {
    added = Retain(NewMList(kClassMListExt, 0));
    WithCleanupOnFailure([&] { MListInsLast(added, bits); }, [&] { Release(added); });
  }
  WithCleanupOnFailure(
      [&] {
        const ObjRef list = CopyOf(Present(receiver, kTagBits));
        PutObject(receiver, kTagBits, kTagHandOver, list);
        MListAppendList(list, added);
      },
      [&] { Release(added); });
  Release(added);
}

}  // namespace

void PasteChar(ObjRef source, ObjRef target) {
  bool pasted = false;
  if (const ObjRef path = Present(source, kTagPath)) {
    PutCopy(target, kTagPath, path);
    if (const ObjRef style = Present(source, kTagStyle)) PutCopy(target, kTagStyle, style);
    CleanUpTargetOutline(target);
    PutReal(target, kTagWidth, 0, TagReal(source, kTagWidth));
    Announce(target, kTagPath);
    if (Send(target, kMsgContainsCharComps)) {
      Send(target, kMsgDictChanged, app::facts::FactName(app::facts::Fact::kRefsChanged));
    }
    pasted = true;
  }
  if (const ObjRef bits = Present(source, kTagBits)) {
    const ObjRef receiver = BitmapReceiver(target);
    if (receiver == kNullObject || Present(receiver, kTagBits) == kNullObject) Failure(kErrNotEnoughMemory, 0);
    AppendBitmaps(receiver, bits);
    Announce(receiver, kTagBits);
    if (!pasted) CleanUpTargetOutline(receiver);
    pasted = true;
  }
  if (const ObjRef hints = Present(source, kTagHints)) PutCopy(target, kTagHints, hints);
  const ObjRef trail = Present(source, kTagNoticeTrail);
  const ObjRef font = FontOfTarget(target);
  if (trail != kNullObject && font != kNullObject && font != FontOfTarget(source)) FontMergeNoticeTrail(font, trail, nullptr);
  if (!pasted && TagKnown(source, kTagWidth)) {
    PutReal(target, kTagWidth, 0, TagReal(source, kTagWidth));
    Announce(target, kTagWidth);
  }
}

}  // namespace fontwindow
