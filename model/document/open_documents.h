// Queries over the documents open in font windows: a visitor, the document of a disk file,
// and whether a family name is in use.
#pragma once

#include <string_view>

#include "runtime/core/object.h"

using OpenDocumentRoutine = void (*)(ObjRef document, void* data);
// The font windows' side: calls the routine for the document of every open font window.
using OpenDocumentWalker = void (*)(OpenDocumentRoutine routine, void* data);
void SetOpenDocumentWalker(OpenDocumentWalker walker);

void ForEachOpenDocument(OpenDocumentRoutine routine, void* data);
// The last open document (other than `ignored`) whose `file`, or else `importedfile`,
// compares equal to `file`; none when there is none.
ObjRef FindOpenDocumentForFile(ObjRef file, ObjRef ignored);
// True when an open document's font has exactly this family name (case counts).
bool IsFontFamilyOpen(std::string_view family);
