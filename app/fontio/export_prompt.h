// What the export commands share: the default name of the file, and the platform's save
// dialog asking for it with one filter ("|" separates its texts) and a default extension.
#pragma once

#include <string>
#include <string_view>

#include "runtime/core/object.h"

namespace fontio {

// The font's PostScript name and the extension, or "Untitled" and the extension when there is
// no font or the name is empty.
std::string ExportDefaultName(ObjRef font, const std::string& extension);

// The path chosen, or empty on Cancel.
std::string AskExportPath(std::string_view filter, const std::string& defaultName, const char* extension);

}  // namespace fontio
