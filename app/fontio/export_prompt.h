// The platform's save dialog as the export commands ask for a file: one filter ("|"
// separates its texts), a default name and a default extension.
#pragma once

#include <string>
#include <string_view>

namespace fontio {

// The path chosen, or empty on Cancel.
std::string AskExportPath(std::string_view filter, const std::string& defaultName, const char* extension);

}  // namespace fontio
