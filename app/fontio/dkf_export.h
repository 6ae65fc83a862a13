// The export of the document's font as a DKF file, the font library's native format: the
// save dialog, the font sent through the document sender and written by the library's write
// entry (kind 1), an alert naming the file when it could not be written.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "runtime/core/object.h"

namespace fontio {

// Writes the font at the path as the export does (its option block and transfer settings);
// the library's status, 0 when written. A failure raised on the way (the user's Cancel in
// the progress window) passes on.
int32_t WriteDkfExport(ObjRef font, const std::string& path);

// The save dialog of the export given the default name: the path chosen, or empty on Cancel.
// The platform's save dialog unless another is installed (tests).
using DkfExportPrompt = std::function<std::string(const std::string& defaultName)>;
void SetDkfExportPrompt(DkfExportPrompt prompt);

// The export command for the font (nothing without one), the dialog offering defaultName.
void ExportZentrakFont(ObjRef font, const std::string& defaultName);

}  // namespace fontio
