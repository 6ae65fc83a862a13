#include "app/outline/outline_clipboard.h"

#include <utility>

#include "app/documents/document_view.h"
#include "app/documents/edit_commands.h"
#include "app/outline/outline_view.h"
#include "app/outline/outline_view_object.h"
#include "app/outline/outline_window.h"
#include "model/document/characters.h"
#include "model/document/doc_manager.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/edit/edit_copy.h"
#include "model/edit/point_commands.h"
#include "model/edit/selection_info.h"
#include "model/edit/selection_queries.h"
#include "model/paths/char_path_ops.h"
#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "model/paths/point_types.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "ui/framework/services/clipboard.h"

namespace fw = ui::framework;

namespace {

constexpr int32_t kCutNumber = 140;
constexpr int32_t kPasteNumber = 160;
// What a paste asks of the clipboards: artwork first, then bitmaps.
constexpr uint16_t kPasteFirst = fw::kClipEps;
constexpr uint16_t kPasteSecond = fw::kClipBitmap;

void Changed(ObjRef target, uint16_t tag) { Send(target, kMsgTagDictChanged, int32_t(tag)); }

// An object entry read by message, so that an edit command standing in for a character
// answers it from its working copy.
ObjRef Stored(ObjRef dict, uint16_t tag) {
  return TagKnown(dict, tag) ? static_cast<ObjRef>(Send(dict, kMsgTagDictGet, int32_t(tag))) : kNullObject;
}

int32_t PathItems(ObjRef path) {
  const ObjRef list = path != kNullObject && IsKindOf(path, kClassCompPath) ? CompPathList(path) : kNullObject;
  return list != kNullObject ? MListSize(list) : 0;
}

// The target's outline with the source's contours and components added (the target's own
// points deselected first); false when the source brings none.
uint32_t PastePaths(ObjRef source, ObjRef target) {
  const ObjRef from = TagObjectIfKnown(source, kTagPath);
  if (PathItems(from) == 0) return 0;
  uint32_t pasted = kPastedPath;
  const ObjRef own = Stored(target, kTagPath);
  const bool was_empty = PathItems(own) == 0;
  const ObjRef merged = Retain(own != kNullObject ? static_cast<ObjRef>(Send(own, kMsgClone)) : NewCompPath());
  WithCleanupOnFailure(
      [&] {
        const ObjRef list = CompPathList(merged);
        const ObjRef items = CompPathList(from);
        for (int32_t i = 0; i < MListSize(items); ++i) {
          if (const ObjRef item = MListAt(items, i)) MListInsLast(list, static_cast<ObjRef>(Send(item, kMsgClone)));
        }
        PutObject(target, kTagPath, 0, merged);
      },
      [&] { Release(merged); });
  Release(merged);
  if (was_empty) {
    if (TagKnown(source, kTagWidth)) {
      PutReal(target, kTagWidth, 0, TagReal(source, kTagWidth));
      pasted |= kPastedWidth;
    }
    if (const ObjRef style = TagObjectIfKnown(source, kTagStyle)) {
      PutObject(target, kTagStyle, kTagHandOver, static_cast<ObjRef>(Send(style, kMsgClone)));
      pasted |= kPastedStyle;
    }
  }
  Changed(target, kTagPath);
  CharRunPathOpResult(target);
  return pasted;
}

// The source's images appended to (a copy of) the target's list; a target without a list
// gets one.
bool PasteImages(ObjRef source, ObjRef target, bool paths_pasted) {
  const ObjRef images = TagObjectIfKnown(source, kTagBits);
  const ObjRef own = Stored(target, kTagBits);
  if (images == kNullObject || (paths_pasted && own == kNullObject)) return false;
  const ObjRef list = Retain(own != kNullObject ? MListDeepClone(own) : NewMList(kClassMListExt, kClassBitmap));
  WithCleanupOnFailure(
      [&] {
        if (IsKindOf(images, kClassMList)) {
          for (int32_t i = 0; i < MListSize(images); ++i) {
            if (const ObjRef b = MListAt(images, i)) MListInsLast(list, static_cast<ObjRef>(Send(b, kMsgClone)));
          }
        } else {
          MListInsLast(list, static_cast<ObjRef>(Send(images, kMsgClone)));
        }
        PutObject(target, kTagBits, 0, list);
      },
      [&] { Release(list); });
  Release(list);
  Changed(target, kTagBits);
  return true;
}

ObjRef Edited(ObjRef view_object) {
  OutlineWindow* w = OutlineViewObjectWindow(view_object);
  return w != nullptr ? w->View().EditedCharacter() : kNullObject;
}

intptr_t CopyMethod(uint32_t self, MessageArgs) {
  OutlineWindow* w = OutlineViewObjectWindow(self);
  if (w != nullptr) OutlineCopySelection(w->View(), self, app::documents::MenuModifierHeld());
  return 0;
}

intptr_t CutMethod(uint32_t self, MessageArgs) {
  if (Edited(self) == kNullObject) return 0;
  Send(self, kMsgDoCopy);
  Send(self, kMsgDoClearAction, kCutNumber);
  return 0;
}

// The first clipboard item pasted into a copy of the edited glyph; what it changed becomes
// one command on the view's document manager.
intptr_t PasteMethod(uint32_t self, MessageArgs) {
  OutlineWindow* w = OutlineViewObjectWindow(self);
  const ObjRef character = w != nullptr ? w->View().EditedCharacter() : kNullObject;
  ObjRef items = kNullObject;
  fw::ImportFromClipboard(kPasteFirst, kPasteSecond, &items, self);
  if (character == kNullObject || items == kNullObject || MListSize(items) == 0) return 0;
  const ObjRef manager = app::documents::DVGetDocMan(self);
  const ObjRef copy = Retain(CharCloneForEdit(character));
  WithCleanupOnFailure(
      [&] {
        const uint32_t pasted = OutlinePasteChar(MListAt(items, 0), copy);
        if (pasted == 0) return;
        const ObjRef command =
            static_cast<ObjRef>(SendToClass(kClassTDictCmd, kMsgNewCommand, manager, int32_t(kPasteNumber)));
        WithCleanupOnFailure(
            [&] {
              for (auto [flag, tag] : {std::pair{kPastedPath, kTagPath}, {kPastedImages, kTagBits},
                                       {kPastedStyle, kTagStyle}}) {
                if (!(pasted & flag)) continue;
                Send(command, kMsgTDCPutObj, character, int32_t(tag), 0, TagObject(copy, tag));
                Send(command, kMsgTDCDictChanged, character, int32_t(tag));
              }
              if (pasted & kPastedWidth) {
                Send(command, kMsgTDCPutMReal, character, int32_t(kTagWidth), 0, TagReal(copy, kTagWidth));
                Send(command, kMsgTDCDictChanged, character, int32_t(kTagWidth));
              }
              DMPerformCommand(manager, command);
            },
            [&] { SendFree(command); });
      },
      [&] { Release(copy); });
  Release(copy);
  w->View().SetStateBits(kViewRedraw | kViewSelectionChanged);
  return 0;
}

intptr_t PasteCharMethod(uint32_t, MessageArgs a) {
  OutlinePasteChar(a.Obj(0), a.Obj(1));
  return 0;
}

}  // namespace

void OutlineCopySelection(OutlineView& view, ObjRef view_object, bool to_system) {
  const ObjRef character = view.EditedCharacter();
  if (character == kNullObject) return;
  if (SelectionGetInfo(character, nullptr, kCountEverything) == 0) return app::documents::DoCopy(view_object);
  const ObjRef copies = Retain(NewMList(kClassMList, kClassTagDict));
  WithCleanupOnFailure(
      [&] {
        const ObjRef copy = CharCloneForEdit(character);
        MListInsLast(copies, copy);
        if (TagKnown(copy, kTagHints)) RemoveTag(copy, kTagHints);
        PutObject(copy, kTagPath, kTagHandOver, OutlineCopySelected(TagObject(character, kTagPath)));
        app::documents::AddProvenanceNote(copy, CharFont(character));
        fw::ExportToClipboard(to_system ? fw::kClipSystem | fw::kClipEps : fw::kClipInternal, copies);
      },
      [&] { Release(copies); });
  Release(copies);
}

uint32_t OutlinePasteChar(ObjRef source, ObjRef target) {
  if (source == kNullObject || target == kNullObject) return 0;
  if (const ObjRef own = Stored(target, kTagPath)) PathDeselectAll(own);
  uint32_t pasted = PastePaths(source, target);
  const bool paths = pasted != 0;
  const bool images = PasteImages(source, target, paths);
  if (images) pasted |= kPastedImages;
  const ObjRef from_font = Stored(source, kTagFont), to_font = Stored(target, kTagFont);
  if (const ObjRef trail = TagObjectIfKnown(source, kTagNoticeTrail); trail != kNullObject && from_font != to_font &&
                                                                      to_font != kNullObject) {
    FontMergeNoticeTrail(to_font, trail, nullptr);
  }
  if (!paths && !images && TagKnown(source, kTagWidth)) {
    PutReal(target, kTagWidth, 0, TagReal(source, kTagWidth));
    Changed(target, kTagWidth);
    pasted |= kPastedWidth;
  }
  return pasted;
}

void InstallOutlineClipboardMethods() {
  DefineMethod(kClassOutlineView, kMsgDoCopy, CopyMethod);
  DefineMethod(kClassOutlineView, kMsgDoCut, CutMethod);
  DefineMethod(kClassOutlineView, kMsgDoPaste, PasteMethod);
  DefineMethod(kClassOutlineView, kMsgPasteChar, PasteCharMethod);
}

