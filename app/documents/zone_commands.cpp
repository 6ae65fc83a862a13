#include "app/documents/zone_commands.h"

#include "app/documents/app_facts.h"
#include "app/documents/document_view.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/pending_service.h"

namespace app::documents {
namespace {

HintingParamsDialog& Dialog() {
  static HintingParamsDialog dialog;
  return dialog;
}

// The zones as they were, put back under the font's `yZones` (none when it had none).
void PutBack(ObjRef font, ObjRef backup) {
  if (backup != kNullObject) {
    PutObject(font, kTagYZones, kTagHandOver, backup);
  } else if (TagKnown(font, kTagYZones)) {
    RemoveTag(font, kTagYZones);
  }
}

}  // namespace

void RedrawView(ObjRef view) {
  if (view == kNullObject) return;
  if (RespondsTo(view, kMsgMViewInvalidate)) Send(view, kMsgMViewInvalidate);
  if (RespondsTo(view, kMsgZeruViewUpdate)) Send(view, kMsgZeruViewUpdate);
}

namespace {

intptr_t ZoneDialogMethod(uint32_t self, MessageArgs) { return DoZoneDialog(self), 0; }

}  // namespace

void SetHintingParamsDialog(HintingParamsDialog dialog) { Dialog() = std::move(dialog); }

bool RunHintingParamsDialog(ObjRef font, ObjRef view) {
  if (!Dialog()) PendingService("the hinting parameters dialog (RunHintingParamsDialog)", "hinting dialogs (app/outline)");
  return Dialog()(font, view);
}

void DoZoneDialog(ObjRef view) {
  const ObjRef font = CurrentFont();
  if (font == kNullObject) return;
  if (!Dialog()) PendingService("the hinting parameters dialog (RunHintingParamsDialog)", "hinting dialogs (app/outline)");
  const ObjRef zones = TagObjectIfKnown(font, kTagYZones);
  ObjRef backup = zones != kNullObject ? static_cast<ObjRef>(Send(zones, kMsgClone)) : kNullObject;
  bool accepted = false;
  WithCleanupOnFailure([&] { accepted = RunHintingParamsDialog(font, view); }, [&] { PutBack(font, backup); });
  if (accepted) {
    if (backup != kNullObject) SendFree(backup);
    PostAppFact(Fact::kDictChanged, font);
    return;
  }
  PutBack(font, backup);
  RedrawView(view);
}

void InstallZoneCommandMethods() {
  DefineMethod(kClassQKView, kMsgDoCharHintBehavior, ZoneDialogMethod);
  DefineMethod(kClassQKView, kMsgDoBlueZones, ZoneDialogMethod);
}

}  // namespace app::documents
