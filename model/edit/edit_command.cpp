/*
 * Carries out an edit on a copy of a character and records the results in a command.
 * CharEditPoints notes the old metrics, takes or makes the copy and the command, transforms the
 * copy, and lets Record put the affected tags into the command. A copy or command given by the
 * caller stays the caller's; only those made here are released or freed here.
 */
#include "model/edit/edit_command.h"

#include "model/document/tag_access.h"
#include "model/edit/edit_copy.h"
#include "model/edit/element_refs.h"
#include "model/edit/element_transform.h"
#include "model/edit/placed_bitmaps.h"
#include "model/paths/contour_joining.h"
#include "model/tag_numbers.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/xform.h"

namespace {

// Tag number beyond the last real tag: the character changed in some other way.
constexpr int32_t kSomethingChanged = 127;

void PutObj(ObjRef command, ObjRef character, uint16_t tag, ObjRef value) {
  Send(command, kMsgTDCPutObj, character, int32_t(tag), 0, value);
}
void PutReal(ObjRef command, ObjRef character, uint16_t tag, Fixed value) {
  Send(command, kMsgTDCPutMReal, character, int32_t(tag), 0, value);
}
void Notice(ObjRef command, ObjRef character, int32_t tag) { Send(command, kMsgTDCDictChanged, character, tag); }

// kElementSelection is not covered, so parts guarded by this test alone, such as the width, are
// not recorded for a selection.
bool Names(int32_t kind, uint16_t tag) { return kind == kElementAll || KindIs(kind, tag); }

// Records what the transform changed in the copy; answers whether a change was recorded.
bool Record(const EditRequest& r, ObjRef command, ObjRef copy, bool hints_moved, Fixed width, Fixed origin,
            Fixed advance) {
  const ObjRef c = r.character;
  bool changed = false;
  if (r.kind == kElementAll || r.kind == kElementSelection || KindIs(r.kind, kTagPath)) {
    const ObjRef outline = TagObjectIfKnown(copy, kTagPath);
    // A negative tolerance turns joining off. Joining comes before the put, so the command
    // receives the joined outline.
    if (r.join_tolerance >= 0 && outline != kNullObject) JoinOpenContours(outline, r.join_tolerance, true, false);
    PutObj(command, c, kTagPath, outline);
    if (hints_moved) PutObj(command, c, kTagHints, TagObjectIfKnown(copy, kTagHints));
    Notice(command, c, kTagPath);
    changed = true;
  }
  // Guidelines, base point and bitmaps are recorded without setting `changed`; an edit of these
  // alone gets the general notice from CharEditPoints instead.
  if (Names(r.kind, kTagGuidelines) && TagObjectIfKnown(copy, kTagGuidelines) != kNullObject) {
    PutObj(command, c, kTagGuidelines, TagObjectIfKnown(copy, kTagGuidelines));
  }
  if (Names(r.kind, kTagBasePoint) && TagKnown(copy, kTagBasePoint)) {
    PutObj(command, c, kTagBasePoint, TagObject(copy, kTagBasePoint));
  }
  if (Names(r.kind, kTagWidth) && TagReal(copy, kTagWidth) != width) {
    PutReal(command, c, kTagWidth, TagReal(copy, kTagWidth));
    Notice(command, c, kTagWidth);
    changed = true;
  }
  if (Names(r.kind, kTagVertOrigin) && TagReal(copy, kTagVertOrigin) != origin) {
    PutReal(command, c, kTagVertOrigin, TagReal(copy, kTagVertOrigin));
    Notice(command, c, kTagVertOrigin);
    // The vertical width follows the origin by the same distance: an advance of 1000 with the
    // origin going from 880 to 900 is recorded as 1020.
    PutReal(command, c, kTagVertWidth, advance + TagReal(copy, kTagVertOrigin) - origin);
    Notice(command, c, kTagVertWidth);
    changed = true;
  }
  // Compares the copy's own value with the old advance. Under kElementAll it runs after the
  // origin's part, so a changed advance is put second under the same tag.
  if (Names(r.kind, kTagVertWidth) && TagReal(copy, kTagVertWidth) != advance) {
    PutReal(command, c, kTagVertWidth, TagReal(copy, kTagVertWidth));
    Notice(command, c, kTagVertWidth);
    changed = true;
  }
  const ObjRef bits = TagObjectIfKnown(copy, kTagBits);
  // For a selection the bitmaps are recorded only if at least one of them is selected.
  if (bits != kNullObject && (r.kind == kElementAll || KindIs(r.kind, kTagBits) ||
                              (r.kind == kElementSelection && BitsCountSelected(bits, nullptr, nullptr) > 0))) {
    PutObj(command, c, kTagBits, bits);
  }
  if (Names(r.kind, kTagHints)) {
    PutObj(command, c, kTagHints, TagObjectIfKnown(copy, kTagHints));
    Notice(command, c, kTagHints);
    changed = true;
  }
  return changed;
}

}  // namespace

ObjRef CharEditPoints(const EditRequest& r) {
  const bool own_command = r.command == kNullObject;
  const ObjRef command =
      own_command ? static_cast<ObjRef>(SendToClass(kClassTDictCmd, kMsgNewCommand, r.target, int32_t(r.number)))
                  : r.command;
  // The metrics before the edit; Record finds changes by comparing the copy with them.
  const Fixed width = TagReal(r.character, kTagWidth);
  const Fixed origin = TagReal(r.character, kTagVertOrigin);
  const Fixed advance = TagReal(r.character, kTagVertWidth);
  ObjRef made = kNullObject;  // the copy made here, retained while it lives
  bool keep = true;
  WithCleanupOnFailure(
      [&] {
        // Stays null when the caller supplies a copy, so that copy is not released here.
        if (r.copy == kNullObject) made = Retain(CharCloneForEdit(r.character));
        const ObjRef copy = r.copy != kNullObject ? r.copy : made;
        const XformRecord& t = r.transform != nullptr ? *r.transform : IdentityXform;
        const bool hints_moved = CharTransformElements(copy, r.kind, r.code, t);
        const bool changed = Record(r, command, copy, hints_moved, width, origin, advance);
        // With kTagYZones and nothing recorded, a command made here would be empty and is dropped.
        // A caller's command is kept and gets the general notice.
        if ((r.kind == kElementAll || KindIs(r.kind, kTagYZones)) && own_command && !changed) {
          keep = false;
        } else if (!changed) {
          Notice(command, r.character, kSomethingChanged);
        }
      },
      [&] {
        if (own_command) SendFree(command);
        Release(made);
      });
  Release(made);
  if (!keep) {
    SendFree(command);
    // Null tells the caller that there is no command to carry out.
    return kNullObject;
  }
  return command;
}
