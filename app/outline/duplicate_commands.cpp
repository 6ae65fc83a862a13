/*
 * Copies the selected parts of the edited glyph within that glyph, as one dictionary command
 * performed through the document manager. The window methods call a shared routine, which fetches
 * or restarts the remembered transformation, counts the selection, and builds new versions of the
 * outline and the image list. These go into the command as new values instead of being edited into
 * the live objects. Each builder frees its partial work on failure, as the routine does with the
 * command.
 */
#include "app/outline/duplicate_commands.h"

#include "app/documents/document_view.h"
#include "app/outline/outline_view.h"
#include "app/outline/outline_view_object.h"
#include "app/outline/outline_window.h"
#include "model/document/doc_manager.h"
#include "model/document/tag_access.h"
#include "model/edit/placed_bitmaps.h"
#include "model/edit/point_commands.h"
#include "model/edit/selection_info.h"
#include "model/edit/selection_queries.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/xform.h"
#include "winapi/user.h"

namespace {

constexpr int16_t kDuplicateNumber = 220, kCloneNumber = 230;

// The remembered transformation, switched on: Clone starts it afresh, Duplicate keeps it.
XformRecord RememberedStep(ObjRef manager, bool clone) {
  XformRecord step = IdentityXform;
  uint8_t active = 0;
  if (!clone) DMGetSetXForm(manager, &step, &active, true);
  // Clone skips the read, so it writes the identity back; Duplicate writes only when the step was
  // switched off, to switch it on.
  if (clone || !active) {
    active = 1;
    DMGetSetXForm(manager, &step, &active, false);
  }
  return step;
}

// Every point and component of the outline deselected, so that only the copies added to it
// stay selected.
void DeselectMembers(ObjRef outline) {
  const ObjRef members = CompPathList(outline);
  for (int32_t i = 0; i < MListSize(members); ++i) {
    const ObjRef member = MListAt(members, i);
    // A component carries its selection as a flag bit on itself, while other members have their
    // points deselected.
    if (IsKindOf(member, kClassCharCompPath)) {
      Send(member, kMsgSetUserPathFlags, GetUserPathFlags(member) & ~kUserPathSelected);
    } else {
      PathDeselectAll(member);
    }
  }
}

// The outline with copies of its selected parts added (moved by the step for Duplicate).
ObjRef OutlineWithCopies(ObjRef outline, const XformRecord* step) {
  const ObjRef copy = static_cast<ObjRef>(Send(outline, kMsgClone));
  WithCleanupOnFailure(
      [&] {
        // The selection is read from the original outline, so clearing it in the copy below does
        // not lose it.
        const ObjRef parts = OutlineCopySelected(outline);
        WithCleanupOnFailure(
            [&] {
              if (step != nullptr) PathTransform(parts, *step);
              DeselectMembers(copy);
              const ObjRef members = CompPathList(parts);
              for (int32_t i = 0; i < MListSize(members); ++i) MListInsLast(CompPathList(copy), MListAt(members, i));
            },
            [&] { SendFree(parts); });
        SendFree(parts);
      },
      [&] { SendFree(copy); });
  return copy;
}

// The image list with copies of its selected images added, the originals deselected.
ObjRef BitsWithCopies(ObjRef bits, const XformRecord* step) {
  const ObjRef copy = MListDeepClone(bits);
  WithCleanupOnFailure(
      [&] {
        const ObjRef added = BitsCopySelected(bits);
        WithCleanupOnFailure(
            [&] {
              if (step != nullptr) BitsTransformElements(added, 1, 0, *step);
              // Deselecting has to come before the appending, or the loop would reach the new
              // images as well.
              for (int32_t i = 0; i < MListSize(copy); ++i) SetBitmapSelected(MListAt(copy, i), false);
              for (int32_t i = 0; i < MListSize(added); ++i) MListInsLast(copy, MListAt(added, i));
            },
            [&] { SendFree(added); });
        SendFree(added);
      },
      [&] { SendFree(copy); });
  return copy;
}

// The clone flag is a template argument because a method handler receives only the object and the
// message arguments, with no room for it.
template <bool kClone>
intptr_t DuplicateMethod(uint32_t self, MessageArgs) {
  OutlineWindow* w = OutlineViewObjectWindow(self);
  if (w != nullptr && OutlineDuplicateSelection(w->View(), kClone)) InvalidateRect(w->Handle(), nullptr, FALSE);
  return 0;
}

}  // namespace

bool OutlineDuplicateSelection(OutlineView& view, bool clone) {
  const ObjRef manager = view.Notifications().DocumentManager();
  const ObjRef character = view.EditedCharacter();
  if (manager == kNullObject || character == kNullObject) return false;
  // This comes before the selection test, so Clone restarts the remembered step even when nothing
  // is selected.
  const XformRecord step = RememberedStep(manager, clone);
  SelectionInfo info;
  if (SelectionGetInfo(character, &info, kCountEverything) == 0) return false;
  app::documents::BusyCursorScope busy;
  // A null step tells both builders to leave the copies in place.
  const XformRecord* move = clone ? nullptr : &step;
  const ObjRef command = static_cast<ObjRef>(
      SendToClass(kClassTDictCmd, kMsgNewCommand, manager, int32_t(clone ? kCloneNumber : kDuplicateNumber)));
  WithCleanupOnFailure(
      [&] {
        // Each new value goes into the command with two messages, the value itself and then the
        // notice that its tag changed.
        const auto record = [&](uint16_t tag, ObjRef value) {
          Send(command, kMsgTDCPutObj, character, int32_t(tag), 0, value);
          Send(command, kMsgTDCDictChanged, character, int32_t(tag));
        };
        if ((info.points_selected > 0 || info.components_selected > 0) && TagKnown(character, kTagPath)) {
          record(kTagPath, OutlineWithCopies(TagObject(character, kTagPath), move));
        }
        if (info.bitmaps_selected > 0 && TagKnown(character, kTagBits)) {
          record(kTagBits, BitsWithCopies(TagObject(character, kTagBits), move));
        }
        DMPerformCommand(manager, command);
      },
      [&] { SendFree(command); });
  view.SetStateBits(kViewRedraw | kViewSelectionChanged);
  return true;
}

void InstallDuplicateCommandMethods() {
  DefineMethod(kClassOutlineView, kMsgDoDuplicate, DuplicateMethod<false>);
  DefineMethod(kClassOutlineView, kMsgDoClone, DuplicateMethod<true>);
}
