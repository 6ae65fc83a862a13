// The font reader the documents use by default: the model bridge reads the file through the
// font library, one new document per font it holds.
#pragma once

#include <string>

#include "runtime/core/object.h"

namespace app::documents {

// Answers the fonts read (an array of `OutlineFont`s, each held by its own document, retained
// for the caller). A file the library cannot read raises 2 (missing), 5 (unreadable) or 4 (not
// a font it reads); the user's Stop raises the cancel failure. `document` is not used: the
// bridge makes the documents.
ObjRef ReadFontThroughBridge(ObjRef document, const std::string& path);

}  // namespace app::documents
