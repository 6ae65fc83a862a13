// Font documents on disk: written whole through a safe file replacement (the old file stays
// until the new one is complete) and read back with their transient parts made afresh.
#pragma once

#include <string>

#include "runtime/core/object.h"

// Writes the document; on success it is no longer dirty and counts as saved. A failed write
// leaves the old file as it was and raises 5 (no access) or -202 (not all bytes written).
void QlmDocSave(ObjRef document, const std::string& path);
// The document read from the file, retained for the caller; failure 4 when the file holds
// something other than a font document, 2 when it does not exist, 5 when it may not be read.
ObjRef QlmDocOpen(const std::string& path);
