#include "app/documents/licence_file_commands.h"

#include <string>

#include "app/documents/app_facts.h"
#include "app/documents/document_view.h"
#include "bridge/licence_metadata.h"
#include "model/document/font_document.h"
#include "model/document/tag_access.h"
#include "model/tag_numbers.h"
#include "runtime/core/message_numbers.h"
#include "runtime/io/mfile.h"
#include "ui/framework/file_dialogs/file_prompts.h"
#include "ui/framework/work/alerts.h"

namespace app::documents {
namespace {

constexpr uint16_t kAlertWarning = 0x20;

intptr_t ImportEparMethod(uint32_t, MessageArgs) {
  const ObjRef font = CurrentFont();
  if (font == kNullObject) return 0;
  const FileRef file = ui::framework::PromptOpenEparFile();
  if (file == nullptr) return 0;
  if (bridge::ImportEPAR(font, MFileGetPathname(*file)) != 0) {
    ui::framework::AlertKey(kAlertWarning, u"The licence metadata could not be read from this file.");
    return 0;
  }
  if (TagKnown(font, kTagDocument)) DocMakeDirty(TagObject(font, kTagDocument), true);
  PostAppFact(Fact::kDictChanged, font);
  return 0;
}

intptr_t ExportEparMethod(uint32_t, MessageArgs) {
  const ObjRef font = CurrentFont();
  if (font == kNullObject) return 0;
  const FileRef file = ui::framework::PromptSaveEparFile();
  if (file == nullptr) return 0;
  if (bridge::ExportEPAR(font, MFileGetPathname(*file)) != 0)
    ui::framework::AlertKey(kAlertWarning, u"The licence metadata could not be written to this file.");
  return 0;
}

}  // namespace

void InstallLicenceFileCommandMethods() {
  DefineMethod(kClassQKView, kMsgDoImportEPAR, ImportEparMethod);
  DefineMethod(kClassQKView, kMsgDoExportEPAR, ExportEparMethod);
}

}  // namespace app::documents
