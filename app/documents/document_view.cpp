#include "app/documents/document_view.h"

#include <map>

#include "app/documents/app_facts.h"
#include "app/documents/command_texts.h"
#include "app/documents/main_menu.h"
#include "model/document/doc_manager.h"
#include "model/document/font_document.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/collections/dict.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/io/mfile.h"
#include "runtime/io/stream_objects.h"
#include "ui/framework/app/cursor.h"
#include "ui/framework/work/progress_window.h"

namespace app::documents {
namespace {

constexpr uint16_t kTagViewFile = 21;
constexpr uint16_t kTagViewImportedFile = 116;
constexpr int16_t kProgressDialog = 146;
constexpr int16_t kProgressCountMode = 1;  // a bar from 0 to the glyph count

struct ViewLinks {
  uint32_t flags = 0;
  ObjRef manager = kNullObject;  // retained
};

std::map<ObjRef, ViewLinks>& Views() {
  static std::map<ObjRef, ViewLinks> views;
  return views;
}

bool FileEntryExists(ObjRef document, uint16_t tag) {
  if (!TagKnown(document, tag)) return false;
  const ObjRef file = TagObject(document, tag);
  return file != kNullObject && IsKindOf(file, kClassMFile) && MFileExists(*FileOfObject(file));
}

int32_t PairCount(ObjRef font, uint16_t tag) {
  if (!TagKnown(font, tag)) return 0;
  const ObjRef pairs = TagObject(font, tag);
  return pairs != kNullObject ? DictGetCount(pairs) : 0;
}

intptr_t GetFlagsMethod(uint32_t self, MessageArgs) { return ViewUserFlags(self); }
intptr_t SetFlagsMethod(uint32_t self, MessageArgs args) {
  SetViewUserFlags(self, uint32_t(args.Int(0)));
  return 0;
}
intptr_t GetDocManMethod(uint32_t self, MessageArgs) { return DVGetDocMan(self); }
intptr_t SetDocManMethod(uint32_t self, MessageArgs args) {
  DVSetDocMan(self, args.Obj(0));
  return 0;
}
intptr_t FreeDocumentViewMethod(uint32_t self, MessageArgs args) {
  DVSetDocMan(self, kNullObject);
  Views().erase(self);
  return LookupMethod(kClassZeruView, kMsgFree)(self, args);
}
intptr_t UndoMethod(uint32_t self, MessageArgs) {
  if (const ObjRef manager = DVGetDocMan(self)) Send(manager, kMsgDMCmdUndoIt);
  return 0;
}
intptr_t RedoMethod(uint32_t self, MessageArgs) {
  if (const ObjRef manager = DVGetDocMan(self)) Send(manager, kMsgDMCmdRedoIt);
  return 0;
}
intptr_t CharCommandMethod(uint32_t self, MessageArgs args) {
  ViewDoCharCommand(self, args.Ptr<std::remove_pointer_t<CharEditRoutine>>(0), MessageId(args.Int(1)),
                    args.Ptr<void>(2), args.Int(3));
  return 0;
}

}  // namespace

void SetViewUserFlags(ObjRef view, uint32_t flags) { Views()[view].flags = flags; }
uint32_t ViewUserFlags(ObjRef view) {
  const auto found = Views().find(view);
  return found != Views().end() ? found->second.flags : 0;
}

void DVSetDocMan(ObjRef view, ObjRef manager) {
  ViewLinks& links = Views()[view];
  if (manager != kNullObject) Retain(manager);
  if (links.manager != kNullObject) Release(links.manager);
  links.manager = manager;
}

ObjRef DVGetDocMan(ObjRef view) {
  const auto found = Views().find(view);
  return found != Views().end() ? found->second.manager : kNullObject;
}

BusyCursorScope::BusyCursorScope() { ui::framework::SetBusyCursor(true); }
BusyCursorScope::~BusyCursorScope() { ui::framework::SetBusyCursor(false); }

ObjRef CurrentSelection() { return PeekAppFact(Fact::kCharSelection); }
ObjRef CurrentFont() { return PeekAppFact(Fact::kFont); }

void ViewDoCharCommand(ObjRef view, CharEditRoutine routine, MessageId message, void* data, int32_t command) {
  const ObjRef manager = DVGetDocMan(view);
  const ObjRef selection = CurrentSelection();
  const int32_t n = selection != kNullObject ? MListSize(selection) : 0;
  if (selection != kNullObject) Retain(selection);
  ObjRef current = kNullObject;
  WithCleanupOnFailure(
      [&] {
        // One glyph shows a bar that only moves; more count up to n.
        ui::framework::ProgressOpen(kProgressDialog, n == 1 ? ui::framework::kProgressMarqueeMode : kProgressCountMode,
                                    n, 0, 0, false, false);
        ui::framework::ProgressSetText(ProgressTextForCommand(command));
        for (int32_t i = 0; i < n; ++i) {
          ui::framework::ProgressSetValue(0, i);
          const ObjRef glyph = MListAt(selection, i);
          current = Retain(ObjRef(SendToClass(kClassEDictCommand, kMsgNewECharCmd, glyph, manager, command)));
          if (routine) {
            routine(current, data, i);
          } else {
            Send(current, message, data, i);
          }
          Send(current, kMsgPerformIt);
          Release(current);
          current = kNullObject;
        }
      },
      [&] {
        if (current != kNullObject) Release(current);
        if (selection != kNullObject) Release(selection);
        ui::framework::ProgressClose();
      });
  if (selection != kNullObject) Release(selection);
  ui::framework::ProgressClose();
}

void PerformCharCommand(ObjRef manager, ObjRef command, ObjRef glyph) {
  if (command == kNullObject) return;
  const int32_t key = TagLong(glyph, kTagCharNum);
  bool performed = false;
  WithCleanupOnFailure(
      [&] {
        DMAttachCharBB(manager, key);
        DMCharBBsPush(manager, key);
        DMPerformCommand(manager, command);
        performed = true;
        DMCharBBsPop(manager);
        DMDetachCharBB(manager, key);
      },
      [&] {
        if (!performed) Send(command, kMsgFree);
      });
}

void UpdateDocMenuItems(ObjRef menu, ObjRef document) {
  if (document == kNullObject || menu == kNullObject) return;
  const bool dirty = DocIsSaved(document) ? DocIsDirty(document) : true;
  const bool importedExists = FileEntryExists(document, kTagViewImportedFile);
  const bool saved = DocIsSaved(document) && FileEntryExists(document, kTagViewFile);
  MenuEnableList(menu, dirty ? kEnableState : 1, {kItemSave, kItemSaveAll});
  MenuEnableList(menu, (saved || importedExists) && dirty ? kEnableState : 1, {kItemRevert});
  const ObjRef font = TagObject(document, kTagFont);
  bool kerning = false;
  if (font != kNullObject) kerning = PairCount(font, kTagKernPairs) > 0 || PairCount(font, kTagVertKernPairs) > 0;
  MenuEnableList(menu, kerning ? kEnableState : 1, {kItemClearKerning});
}

void InstallDocumentViewMethods() {
  const ClassId c = kClassQKView;
  DefineMethod(c, kMsgGetUserFlags, GetFlagsMethod);
  DefineMethod(c, kMsgSetUserFlags, SetFlagsMethod);
  DefineMethod(c, kMsgDVGetDocMan, GetDocManMethod);
  DefineMethod(c, kMsgDVSetDocMan, SetDocManMethod);
  DefineMethod(c, kMsgFree, FreeDocumentViewMethod);
  DefineMethod(c, kMsgDoUndo, UndoMethod);
  DefineMethod(c, kMsgDoRedo, RedoMethod);
  DefineMethod(c, kMsgViewDoCharCommand, CharCommandMethod);
  for (MessageId m : {kMsgPasteChar, kMsgViewGetSetLayerInfo}) DefineMethod(c, m, ZeroMethod);
  DefineMethod(c, kMsgViewGetChar, EmptyMethod);
}

void ResetDocumentViews() {
  for (auto& [view, links] : Views()) {
    if (links.manager != kNullObject) Release(links.manager);
  }
  Views().clear();
}

}  // namespace app::documents
