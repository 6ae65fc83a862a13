#include "app/documents/document_prompts.h"

#include "app/documents/document_view.h"
#include "app/documents/documents.h"
#include "model/document/output_names.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/tag_numbers.h"
#include "runtime/collections/tag_dict.h"
#include "ui/framework/file_dialogs/file_prompts.h"

namespace app::documents {
namespace {

constexpr char kDocumentExtension[] = ".qlm";

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string LeafOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FontNameOf(ObjRef document) {
  const ObjRef font = document != kNullObject ? TagObject(document, kTagFont) : kNullObject;
  if (font == kNullObject) return {};
  for (uint16_t tag : {kTagFamilyName, kTagName}) {
    if (const char* text = TagDictGetCString(font, tag); text != nullptr && *text != 0) return text;
  }
  return {};
}

std::string PathOf(const FileRef& file) { return file != nullptr ? MFileGetPathname(*file) : std::string(); }

}  // namespace

std::string SaveAsInitialName(ObjRef document) {
  const std::string own = DocumentPath(document);
  if (!own.empty()) return LeafOf(own);
  const std::string name = FontNameOf(document);
  return (name.empty() ? std::string("Untitled") : SafeFileComponent(name)) + kDocumentExtension;
}

std::string PromptDocumentSavePath(ObjRef document) {
  std::string from = DocumentPath(document);
  if (from.empty()) from = ImportedFilePath(document);
  // A name with a folder opens the dialog in that folder; the name box shows only the name.
  return PathOf(ui::framework::PromptSaveDatabaseAs(FolderOf(from) + SaveAsInitialName(document)));
}

std::string PromptFontFilePath() {
  // The options' flags belong to the opening commands; the dialog reads none of them.
  static ui::framework::FontOpenOptions options;
  return PathOf(ui::framework::PromptOpenFontFile(options, true));
}

namespace {

std::function<void(ObjRef, ui::framework::GraphicExportRequest&)>& GraphicGenerator() {
  static std::function<void(ObjRef, ui::framework::GraphicExportRequest&)> generator;
  return generator;
}

void InstallPromptServices() {
  ui::framework::SetFilePromptServices({
      [](ObjRef font, int32_t mode, int32_t kind) {
        const char* name = font != kNullObject ? TagDictGetCString(font, kTagName) : nullptr;
        uint32_t type = 0, creator = 0;
        return FontNameForMode(name != nullptr ? name : "", mode, kind, &type, &creator);
      },
      [] { return CurrentSelection(); },
      GraphicGenerator(),
  });
}

}  // namespace

void InstallDocumentPrompts() {
  ui::framework::InstallFilePrompts();
  InstallPromptServices();
}

void SetGraphicGenerator(std::function<void(ObjRef font, ui::framework::GraphicExportRequest& request)> generator) {
  GraphicGenerator() = std::move(generator);
  InstallPromptServices();
}

}  // namespace app::documents
