#include "app/documents/info_commands.h"

#include "app/documents/document_view.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/pending_service.h"
#include "runtime/core/preferences.h"

namespace app::documents {
namespace {

struct InfoCommandState {
  FontInfoRunner font_info;
  LicenceEditor licence_editor;
};

InfoCommandState& InfoCommandsState() {
  static InfoCommandState state;
  return state;
}

intptr_t FontInfoMethod(uint32_t self, MessageArgs) { return DoFontInfo(self), 0; }
intptr_t EULAInfoMethod(uint32_t self, MessageArgs) { return DoEULAInfo(self), 0; }

}  // namespace

void SetFontInfoRunner(FontInfoRunner runner) {
  InfoCommandsState().font_info = std::move(runner);
}
void SetLicenceEditor(LicenceEditor editor) {
  InfoCommandsState().licence_editor = std::move(editor);
}

void DoFontInfo(ObjRef) {
  const ObjRef font = CurrentFont();
  if (font == kNullObject) return;
  if (!InfoCommandsState().font_info) {
    PendingService("the font information dialog (RunFontInfoDialog)", "font window and font information (app/fontwindow)");
  }
  InfoCommandsState().font_info(font, GetPref(kPrefRememberValues) != 0);
}

void DoEULAInfo(ObjRef) {
  const ObjRef font = CurrentFont();
  if (font == kNullObject) return;
  if (!InfoCommandsState().licence_editor) {
    PendingService("the licence-metadata editor (EparAdvancedLicensing)", "font licence metadata (epar/)");
  }
  InfoCommandsState().licence_editor(font);
}

void InstallInfoCommandMethods() {
  DefineMethod(kClassQKView, kMsgDoFontInfo, FontInfoMethod);
  DefineMethod(kClassQKView, kMsgDoEULAInfo, EULAInfoMethod);
}

}  // namespace app::documents
