// Autosave: a document with a file of its own and unsaved changes is written, every few
// minutes, to a copy beside that file named "<name> (Autosaved).<extension>". The copy is
// written through the safe replacement (an interrupted autosave leaves the previous copy
// whole) and never through a symbolic link; the document's file, dirty state and title stay
// as they were.
#pragma once

#include <string>

#include "runtime/core/object.h"

namespace app::documents {

// "Serif.qlm" -> "Serif (Autosaved).qlm"; "Serif" -> "Serif (Autosaved)." (split at the last
// dot of the name).
std::string AutosaveName(const std::string& name);
// The autosave copy's path for a document file's path.
std::string AutosavePath(const std::string& documentPath);

// Autosaves one document; answers whether a copy was written. A target that is a symbolic
// link is refused with failure 5 and nothing is written.
bool AutosaveDocument(ObjRef document);
// Autosaves the document of every open document window (the autosave timer's work).
void AutosaveAll();

}  // namespace app::documents
