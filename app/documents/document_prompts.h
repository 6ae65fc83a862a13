// The file dialogs of the document commands: where Save As (and Save of a document without a
// file of its own) writes, which font file Open… opens, and what the framework's prompts take
// from the documents (the default names of a font's side files, the glyph selection).
#pragma once

#include <functional>
#include <string>

#include "runtime/core/object.h"
#include "ui/framework/file_dialogs/file_prompts.h"

namespace app::documents {

// The save dialog for a document's own file: starts in the folder of the file the document
// came from (its own, or the font it was read from) with the font's name and ".qlm"; the
// chosen path, or empty on Cancel.
std::string PromptDocumentSavePath(ObjRef document);
// The open dialog for font files; the chosen path, or empty on Cancel.
std::string PromptFontFilePath();
// The name Save As offers: the document's own file name, or the font's name (one safe path
// component) with ".qlm", or "Untitled.qlm".
std::string SaveAsInitialName(ObjRef document);

// Makes the file objects' prompts run the framework's dialogs and gives those dialogs the
// documents' services.
void InstallDocumentPrompts();
// The picture generator the graphic export dialog hands its request to (none: the export
// raises what is missing).
void SetGraphicGenerator(std::function<void(ObjRef font, ui::framework::GraphicExportRequest& request)> generator);

}  // namespace app::documents
