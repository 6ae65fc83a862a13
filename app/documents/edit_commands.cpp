/*
 * Carries out the edit commands on the selected glyphs: copy, cut, paste, clear, copy widths and
 * get part. The copying commands build a list from the current selection and hand it to the
 * installed clipboard service; cut then clears the glyphs as well. Paste takes a list back from
 * that service, and ViewDoCharCommand runs a routine that sends one item at a time to the view.
 * The clipboard service and the glyph copier are the shared state, and the service must be
 * installed before anything can be exported or imported. The view messages reach all this through
 * small methods at the end.
 */
#include "app/documents/edit_commands.h"

#include "app/documents/document_view.h"
#include "model/document/characters.h"
#include "model/document/fonts.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/edit/edit_copy.h"
#include "model/edit/selection_queries.h"
#include "model/paths/comp_path.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mlist.h"
#include "runtime/collections/tag_dict.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/pending_service.h"
#include "runtime/numeric/xform.h"
#include "ui/framework/app/application.h"

namespace app::documents {
namespace {

constexpr size_t kNoteLimit = 65533;
constexpr int32_t kCommandCut = 140;
constexpr int32_t kCommandPaste = 160;
constexpr int32_t kCommandClear = 170;
constexpr int32_t kExportInternal = 1;
constexpr int32_t kExportSystemPictures = 10;
constexpr int32_t kExportSystemText = 18;
constexpr int32_t kImportOutlines = 8;
constexpr int32_t kImportBitmaps = 4;

// A fresh state has no clipboard functions but does have a working copier, so only the clipboard
// has to be supplied from outside.
struct EditState {
  ClipboardService clipboard;
  GlyphCopier copier = &CharCloneForEdit;
};

EditState& State() {
  static EditState state;
  return state;
}

void Export(int32_t flags, ObjRef items) {
  if (!State().clipboard.exportTo) PendingService("clipboard export (ExportToClipboard)", "dialogs and platform services (ui/platform)");
  State().clipboard.exportTo(flags, items);
}

// A null copier falls back to CharCloneForEdit, so SetGlyphCopier(nullptr) restores the default.
ObjRef CopyGlyph(ObjRef glyph) { return (State().copier != nullptr ? State().copier : &CharCloneForEdit)(glyph); }

// A glyph of no number in the glyph's font, as wide as the glyph, whose path holds one selected
// component that draws the glyph: pasted, it places the glyph of the same number in the
// destination's font.
ObjRef NewComponentGlyph(ObjRef font, int32_t number, Fixed width) {
  const ObjRef glyph = NewChar(kClassOutlineCharacter, -1, font);
  WithCleanupOnFailure(
      [&] {
        PutReal(glyph, kTagWidth, 0, width);
        const ObjRef component = NewCharComp(font, IdentityXform, number);
        Send(component, kMsgSetUserPathFlags, uint32_t(kUserPathSelected));
        MListInsLast(CompPathList(TagObject(glyph, kTagPath)), component);
      },
      [&] { SendFree(glyph); });
  return glyph;
}

// Handed by address to PasteRoutine. Both callers keep it on their stack during the
// ViewDoCharCommand call, so it must not be stored beyond that.
struct PasteData {
  ObjRef view;
  ObjRef items;
};

// Every component of a pasted item draws the glyph of its number in the destination glyph's
// font (read through its command), so that components copied from another font resolve in
// this one.
void GiveComponentsFont(ObjRef item, ObjRef command) {
  // Items without a path pass through untouched, such as the width records made by DoCopyWidths.
  if (item == kNullObject || !IsKindOf(item, kClassTagDict) || !TagKnown(item, kTagPath)) return;
  ObjRef font = TagObject(command, kTagFont);
  if (font == kNullObject) return;
  ForAllCompPaths(
      item,
      [](ObjRef component, void* data, ObjRef) {
        // Each component gets the address of a fresh copy, so a value written back through it
        // cannot change the font given to the next component.
        ObjRef destination = *static_cast<ObjRef*>(data);
        Send(component, kMsgGetSetFont, &destination, 0);
      },
      &font);
}

void PasteRoutine(ObjRef command, void* data, int32_t index) {
  const auto* paste = static_cast<PasteData*>(data);
  const int32_t n = MListSize(paste->items);
  if (n <= 0) return;
  // Items are dealt out in turn and start over when they run out: three items pasted on five
  // glyphs go out as 0, 1, 2, 0, 1.
  const ObjRef item = MListAt(paste->items, PasteItemIndex(index, n));
  // The item itself is changed, not a copy, so this is done again for each glyph just before the
  // paste; an item used twice is pointed at the right font both times.
  GiveComponentsFont(item, command);
  Send(paste->view, kMsgPasteChar, item, command);
}

void ClearRoutine(ObjRef command, void*, int32_t) {
  const ObjRef font = TagObject(command, kTagFont);
  // The outline is replaced by a new empty path rather than removed, and the change is announced
  // so that whatever depends on the path can follow.
  Send(command, kMsgTagDictPutObj, int32_t(kTagPath), int32_t(kTagHandOver), ObjRef(SendToClass(kClassCompPath, kMsgNew)));
  Send(command, kMsgTagDictChanged, int32_t(kTagPath));
  if (font != kNullObject) {
    // The em is a whole number and the width is fixed point with 16 fraction bits, so 1000 units
    // become 65536000. A cleared glyph is given the width of one em.
    const Fixed em = TagLong(font, kTagEm) * 65536;
    // A width that is right already is neither written nor announced as changed.
    if (TagReal(command, kTagWidth) != em) {
      Send(command, kMsgTagDictPutMReal, int32_t(kTagWidth), 0, em);
      Send(command, kMsgTagDictChanged, int32_t(kTagWidth));
    }
  }
  // Only a glyph that has hints gets an empty set in their place; one without them is not given
  // the entry.
  if (TagKnown(command, kTagHints)) {
    Send(command, kMsgTagDictPutObj, int32_t(kTagHints), int32_t(kTagHandOver), ObjRef(SendToClass(kClassCharHint, kMsgNew)));
    Send(command, kMsgTagDictChanged, int32_t(kTagHints));
  }
}

}  // namespace

bool MenuModifierHeld() {
  const ObjRef app = ui::framework::TheApp();
  // The application is asked only if it answers the message. Without an application, or with one
  // that does not know the message, the modifier counts as not held.
  return app != kNullObject && RespondsTo(app, kMsgMAppGetModifiers) && (Send(app, kMsgMAppGetModifiers) & 0x02);
}

// Wraps the index around the number of items, so index 5 of 3 items gives 2. A count of zero gives
// 0 instead of dividing by zero.
int32_t PasteItemIndex(int32_t index, int32_t count) { return count > 0 ? index % count : 0; }

// A font named "Demo" with the notice "Free" gives " %Font: Demo %Notice: Free". A missing entry
// is left out along with its label, and a null font gives an empty note.
std::string ProvenanceNote(ObjRef font) {
  std::string note;
  if (font != kNullObject) {
    if (const char* name = TagDictGetCString(font, kTagName)) note += std::string(" %Font: ") + name;
    if (const char* notice = TagDictGetCString(font, kTagNotice)) note += std::string(" %Notice: ") + notice;
  }
  // The limit applies to the whole note in bytes, so it is the end, usually the notice, that gets
  // cut.
  if (note.size() > kNoteLimit) note.resize(kNoteLimit);
  return note;
}

void AddProvenanceNote(ObjRef copy, ObjRef font) {
  const ObjRef trail = font != kNullObject && TagKnown(font, kTagNoticeTrail) ? TagObject(font, kTagNoticeTrail) : kNullObject;
  const std::string note = ProvenanceNote(font);
  // The copy receives the source font's existing trail together with the new note. An empty note
  // is passed as null, meaning no note at all.
  FontMergeNoticeTrail(copy, trail, note.empty() ? nullptr : note.c_str());
}

void SetClipboardService(ClipboardService service) { State().clipboard = std::move(service); }
void SetGlyphCopier(GlyphCopier copier) { State().copier = copier; }

void DoCopy(ObjRef) {
  const ObjRef selection = CurrentSelection();
  if (selection == kNullObject || MListSize(selection) == 0) return;
  // With the modifier held the selection goes out as pictures alone: no copies are made, and
  // neither the internal form nor the text is exported.
  if (MenuModifierHeld()) return Export(kExportSystemPictures, selection);
  // The list is held for the length of both exports and released on either way out.
  const ObjRef copies = Retain(NewMList(kClassMList, kClassTagDict));
  WithCleanupOnFailure(
      [&] {
        for (int32_t i = 0; i < MListSize(selection); ++i) {
          const ObjRef copy = CopyGlyph(MListAt(selection, i));
          MListInsLast(copies, copy);
        }
        const ObjRef first = MListAt(copies, 0);
        // One note serves the whole list: it goes on the first copy and names the font of the
        // first selected glyph.
        AddProvenanceNote(first, TagObject(MListAt(selection, 0), kTagFont));
        Export(kExportInternal, copies);
        Export(kExportSystemText, selection);
      },
      [&] { Release(copies); });
  Release(copies);
}

void DoCut(ObjRef view) {
  const ObjRef selection = CurrentSelection();
  if (selection == kNullObject || MListSize(selection) == 0) return;
  // Copying comes first, so a failure there leaves the glyphs uncleared. The test above keeps an
  // empty selection from reaching the clear.
  DoCopy(view);
  DoClearAction(view, kCommandCut);
}

ObjRef ImportClipboardItems(ObjRef view) {
  if (!State().clipboard.importFrom) PendingService("clipboard import (ImportFromClipboard)", "dialogs and platform services (ui/platform)");
  ObjRef items = kNullObject;
  // An answer of zero means nothing usable was found, so the list is ignored and the caller sees
  // null.
  if (State().clipboard.importFrom(kImportOutlines, kImportBitmaps, &items, view) == 0) return kNullObject;
  return items;
}

void DoPaste(ObjRef view) {
  const ObjRef items = ImportClipboardItems(view);
  if (items == kNullObject) return;
  PasteData data{view, items};
  ViewDoCharCommand(view, PasteRoutine, 0, &data, kCommandPaste);
}

// Cut and clear share this routine and differ only in the command number passed on: 140 from
// DoCut, 170 from the clear message.
void DoClearAction(ObjRef view, int32_t command) { ViewDoCharCommand(view, ClearRoutine, 0, nullptr, command); }

void DoCopyWidths(ObjRef) {
  const ObjRef selection = CurrentSelection();
  if (selection == kNullObject) return;
  const ObjRef widths = Retain(NewMList(kClassMList, kClassTagDict));
  WithCleanupOnFailure(
      [&] {
        for (int32_t i = 0; i < MListSize(selection); ++i) {
          // Each record holds nothing but a width, so no outline travels with it.
          const ObjRef record = NewDict(kClassTagDict, 0);
          PutReal(record, kTagWidth, 0, TagReal(MListAt(selection, i), kTagWidth));
          MListInsLast(widths, record);
        }
        Export(kExportInternal, widths);
      },
      [&] { Release(widths); });
  Release(widths);
}

void DoGetPart(ObjRef) {
  const ObjRef selection = CurrentSelection();
  if (selection == kNullObject) return;
  BusyCursorScope busy;
  const ObjRef parts = Retain(NewMList(kClassMList, kClassOutlineCharacter));
  WithCleanupOnFailure(
      [&] {
        for (int32_t i = 0; i < MListSize(selection); ++i) {
          const ObjRef glyph = MListAt(selection, i);
          // No outline is copied. Glyph number 36 with width 600 becomes a glyph of width 600
          // whose one component refers to number 36, and PasteRoutine later points it at the
          // destination's font.
          MListInsLast(parts, NewComponentGlyph(TagObject(glyph, kTagFont), TagLong(glyph, kTagCharNum),
                                                TagReal(glyph, kTagWidth)));
        }
        Export(kExportInternal, parts);
      },
      [&] { Release(parts); });
  Release(parts);
}

void PasteComponentOfGlyph(ObjRef view, ObjRef font, int32_t number) {
  if (view == kNullObject && font == kNullObject) return;
  const ObjRef parts = Retain(NewMList(kClassMList, kClassOutlineCharacter));
  WithCleanupOnFailure(
      [&] {
        // A number the font has no glyph for still gives a component, with width 0.
        const ObjRef glyph = font != kNullObject ? FontGetChar(font, number, nullptr, false) : kNullObject;
        MListInsLast(parts, NewComponentGlyph(font, number, glyph != kNullObject ? TagReal(glyph, kTagWidth) : 0));
        PasteData data{view, parts};
        // The list goes straight to the paste routine, so the clipboard's contents are neither
        // read nor replaced.
        ViewDoCharCommand(view, PasteRoutine, 0, &data, kCommandPaste);
      },
      [&] { Release(parts); });
  Release(parts);
}

namespace {
intptr_t CopyMethod(uint32_t self, MessageArgs) { return DoCopy(self), 0; }
intptr_t CutMethod(uint32_t self, MessageArgs) { return DoCut(self), 0; }
intptr_t PasteMethod(uint32_t self, MessageArgs) { return DoPaste(self), 0; }
// Sent, so that a view with a selection of its own (the outline view) clears only that.
intptr_t ClearMethod(uint32_t self, MessageArgs) { return Send(self, kMsgDoClearAction, kCommandClear), 0; }
// The command number comes from the message's first argument; ClearMethod sends 170 this way,
// while DoCut calls the function directly.
intptr_t ClearActionMethod(uint32_t self, MessageArgs args) { return DoClearAction(self, args.Int(0)), 0; }
intptr_t CopyWidthsMethod(uint32_t self, MessageArgs) { return DoCopyWidths(self), 0; }
intptr_t GetPartMethod(uint32_t self, MessageArgs) { return DoGetPart(self), 0; }
}  // namespace

void InstallEditCommandMethods() {
  const ClassId c = kClassQKView;
  DefineMethod(c, kMsgDoCopy, CopyMethod);
  DefineMethod(c, kMsgDoCut, CutMethod);
  DefineMethod(c, kMsgDoPaste, PasteMethod);
  DefineMethod(c, kMsgDoClear, ClearMethod);
  DefineMethod(c, kMsgDoClearAction, ClearActionMethod);
  DefineMethod(c, kMsgDoCopyWidths, CopyWidthsMethod);
  DefineMethod(c, kMsgDoGetPart, GetPartMethod);
}

void ResetEditCommands() { State() = EditState{}; }

}  // namespace app::documents
