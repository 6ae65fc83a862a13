/*
 * Carries outlines, images, widths and styles between glyphs and the clipboard. Copy clones the
 * edited glyph, cuts the clone down to the selected parts and exports it in a list; Cut sends the
 * view its own copy and clear messages. Paste leaves the choice of glyphs to the document view,
 * and the PasteChar message ends in OutlinePasteChar, which tries paths, then images, and falls
 * back to the width. Merged paths and image lists are built as separate objects and then put into
 * the target.
 */
#include "app/outline/outline_clipboard.h"

#include "app/documents/document_view.h"
#include "app/documents/edit_commands.h"
#include "app/outline/outline_view.h"
#include "app/outline/outline_view_object.h"
#include "app/outline/outline_window.h"
#include "app/undo/dict_commands.h"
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

void Changed(ObjRef target, uint16_t tag) { Send(target, kMsgTagDictChanged, int32_t(tag)); }

// An object entry read by message, so that an edit command standing in for a character
// answers it from its working copy.
ObjRef Stored(ObjRef dict, uint16_t tag) {
  return TagKnown(dict, tag) ? static_cast<ObjRef>(Send(dict, kMsgTagDictGet, int32_t(tag))) : kNullObject;
}

// Answers 0 for a null path, for one that is not a CompPath and for one without a list, so callers
// need no tests of their own.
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
  // Has to be read before the merged path is put into the target; afterwards the target would no
  // longer look empty.
  const bool was_empty = PathItems(own) == 0;
  // The additions go into a clone, so the stored outline gains nothing if a step fails halfway.
  // The reference taken here is given back on both ways out, by the cleanup on failure and by the
  // Release after it on success.
  const ObjRef merged = Retain(own != kNullObject ? static_cast<ObjRef>(Send(own, kMsgClone)) : NewCompPath());
  WithCleanupOnFailure(
      [&] {
        const ObjRef list = CompPathList(merged);
        const ObjRef items = CompPathList(from);
        for (int32_t i = 0; i < MListSize(items); ++i) {
          // Cloned so that source and target share no contour, and the source can be pasted again.
          // Two own items and three pasted ones give five, the target's own first.
          if (const ObjRef item = MListAt(items, i)) MListInsLast(list, static_cast<ObjRef>(Send(item, kMsgClone)));
        }
        PutObject(target, kTagPath, 0, merged);
      },
      [&] { Release(merged); });
  Release(merged);
  // Only a glyph that had no contours takes over width and style; one that already had an outline
  // keeps its own spacing and look.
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
  // Announced after path, width and style are all in place, so whoever answers the notice reads
  // the finished glyph.
  Changed(target, kTagPath);
  CharRunPathOpResult(target);
  return pasted;
}

// The source's images appended to (a copy of) the receiver's list; a receiver without a
// list gets one.
void PasteImages(ObjRef images, ObjRef receiver) {
  const ObjRef own = Stored(receiver, kTagBits);
  const ObjRef list = Retain(own != kNullObject ? MListDeepClone(own) : NewMList(kClassMListExt, kClassBitmap));
  WithCleanupOnFailure(
      [&] {
        // The source's entry may be a list or a single image; a single one is added as one item.
        if (IsKindOf(images, kClassMList)) {
          for (int32_t i = 0; i < MListSize(images); ++i) {
            if (const ObjRef b = MListAt(images, i)) MListInsLast(list, static_cast<ObjRef>(Send(b, kMsgClone)));
          }
        } else {
          MListInsLast(list, static_cast<ObjRef>(Send(images, kMsgClone)));
        }
        PutObject(receiver, kTagBits, 0, list);
      },
      [&] { Release(list); });
  Release(list);
  Changed(receiver, kTagBits);
}

// Images always land in the template character: an edit command standing in for another
// character is switched over to it, a plain target gives way to it. Without a template the
// target keeps them.
ObjRef ImageReceiver(ObjRef target, ObjRef template_character) {
  if (template_character == kNullObject) return target;
  if (!IsKindOf(target, kClassEDictCommand)) return template_character;
  if (app::undo::EDictSubject(target) != template_character) Send(target, kMsgSetChar, template_character);
  return target;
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
  // Without an edited glyph neither message is sent, so the clipboard keeps its contents.
  if (Edited(self) == kNullObject) return 0;
  // The copy must come first, because the clear takes away the selection it reads.
  Send(self, kMsgDoCopy);
  Send(self, kMsgDoClearAction, kCutNumber);
  return 0;
}

// The document view's paste: one edit command per glyph of the character selection, each
// taking the clipboard item its place gives it.
intptr_t PasteMethod(uint32_t self, MessageArgs) {
  app::documents::DoPaste(self);
  // UpdateScreen acts on these two bits: it redraws the view, then refreshes the selection info,
  // the direction display and the menu items.
  if (OutlineWindow* w = OutlineViewObjectWindow(self)) w->View().SetStateBits(kViewRedraw | kViewSelectionChanged);
  return 0;
}

intptr_t PasteCharMethod(uint32_t self, MessageArgs a) {
  OutlineWindow* w = OutlineViewObjectWindow(self);
  // With no window there is no template character either, and the images then stay with the
  // target.
  OutlinePasteChar(a.Obj(0), a.Obj(1), w != nullptr ? w->View().TemplateCharacter() : kNullObject);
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
        // The clone still holds the whole outline; this replaces it with the selected parts, which
        // are read from the character itself.
        PutObject(copy, kTagPath, kTagHandOver, OutlineCopySelected(TagObject(character, kTagPath)));
        app::documents::AddProvenanceNote(copy, CharFont(character));
        fw::ExportToClipboard(to_system ? fw::kClipSystem | fw::kClipEps : fw::kClipInternal, copies);
      },
      [&] { Release(copies); });
  Release(copies);
}

uint32_t OutlinePasteChar(ObjRef source, ObjRef target, ObjRef template_character) {
  if (source == kNullObject || target == kNullObject) return 0;
  // Otherwise the target's old selection would stay mixed with that of the pasted points.
  if (const ObjRef own = Stored(target, kTagPath)) PathDeselectAll(own);
  uint32_t pasted = PastePaths(source, target);
  // PastePaths answers either 0 or a value containing kPastedPath, so any bit at all means that
  // paths arrived.
  const bool paths = pasted != 0;
  if (paths && CountCharComps(source) > 0) Send(target, kMsgDictChanged, FactRefsChanged());
  ObjRef receiver = target;
  if (const ObjRef images = TagObjectIfKnown(source, kTagBits)) {
    const ObjRef holder = template_character != kNullObject ? template_character : target;
    const ObjRef present = Stored(holder, kTagBits);
    // An image-only source always gets through. Next to pasted paths the holder needs at least one
    // image already; an empty list counts as none.
    if (!paths || (present != kNullObject && MListSize(present) > 0)) {
      receiver = ImageReceiver(target, template_character);
      PasteImages(images, receiver);
      pasted |= kPastedImages;
    }
  }
  // Read after the receiver is settled, since the images may have moved it to another character. A
  // source without a font entry compares as null and so still hands its trail to the receiver's
  // font.
  const ObjRef from_font = Stored(source, kTagFont), to_font = Stored(receiver, kTagFont);
  if (const ObjRef trail = TagObjectIfKnown(source, kTagNoticeTrail); trail != kNullObject && from_font != to_font &&
                                                                      to_font != kNullObject) {
    FontMergeNoticeTrail(to_font, trail, nullptr);
  }
  // Only reached with effect when neither paths nor images landed: a source holding just a width
  // of 500 sets 500 on the target and answers kPastedWidth.
  if (pasted == 0 && TagKnown(source, kTagWidth)) {
    PutReal(target, kTagWidth, 0, TagReal(source, kTagWidth));
    Changed(target, kTagWidth);
    pasted |= kPastedWidth;
  }
  // With paths pasted, PastePaths has already ended in CharRunPathOpResult, so this cleanup is
  // left to the other cases.
  if (const ObjRef outline = Stored(receiver, kTagPath); !paths && outline != kNullObject) {
    CharCleanupPaths(outline, Stored(receiver, kTagFont));
  }
  return pasted;
}

void InstallOutlineClipboardMethods() {
  DefineMethod(kClassOutlineView, kMsgDoCopy, CopyMethod);
  DefineMethod(kClassOutlineView, kMsgDoCut, CutMethod);
  DefineMethod(kClassOutlineView, kMsgDoPaste, PasteMethod);
  DefineMethod(kClassOutlineView, kMsgPasteChar, PasteCharMethod);
}

