#include "app/fontio/export_prompt.h"

#include <algorithm>
#include <vector>

#include "model/document/style_names.h"
#include "ui/framework/file_dialogs/file_prompts.h"
#include "winapi/commdlg.h"

namespace fontio {

std::string ExportDefaultName(ObjRef font, const std::string& extension) {
  const std::string name = font != kNullObject ? FontGetPostScriptName(font) : std::string();
  return (name.empty() ? std::string("Untitled") : name) + extension;
}

std::string AskExportPath(std::string_view filter, const std::string& defaultName, const char* extension) {
  std::string texts(filter);
  std::replace(texts.begin(), texts.end(), '|', '\0');
  texts.push_back('\0');
  std::vector<char> file(1024, '\0');
  std::copy_n(defaultName.begin(), std::min(defaultName.size(), file.size() - 1), file.begin());
  OPENFILENAMEA record = {};
  record.lStructSize = sizeof record;
  record.lpstrFilter = texts.c_str();
  record.lpstrFile = file.data();
  record.nMaxFile = static_cast<DWORD>(file.size());
  record.lpstrDefExt = extension;
  record.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
  const FileRef chosen = ui::framework::RunSaveDialog(record);
  return chosen ? MFileGetPathname(*chosen) : std::string();
}

}  // namespace fontio
