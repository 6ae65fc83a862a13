// Documents: new untitled documents, opening files (the editor's own documents through the
// document model, every other font file through the font reader chain), saving, saving under a new name, reverting and closing with the save alert.
// Each open document is shown in a document window; the font window library installs the
// maker of its windows, and until then a plain document window shows the document.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/core/object.h"

namespace app::documents {

// The family name of a new document: the localized "Untitled", else "Untitled 2", "Untitled
// 3" … the first one no open document's font has.
std::string UntitledFamilyName();
// Makes a document with an untitled family name and shows it; answers the document.
ObjRef NewUntitledDocument();

// The reader of font files other than documents: fills `document` from the file and answers
// a font, a list of fonts, or null (nothing read). The font reader chain
// (`fontio::OpenFontIntoDocument`) unless another is installed (tests).
using FontFileReader = ObjRef (*)(ObjRef document, const std::string& path);
void SetFontFileReader(FontFileReader reader);
// Whether the file is one of the editor's own documents (by its header, or by the ".qlm"
// extension for a plain one).
bool IsDocumentFile(const std::string& path);
// Opens a file, shows each font it holds in its own window, and puts the file at the top of
// the recent files. Answers the font opened (the last one of a file holding several), or null.
ObjRef OpenDocumentFile(const std::string& path);

// The window that shows documents: made by the installed maker (the font window).
using DocumentWindowMaker = ObjRef (*)(ObjRef document);
void SetDocumentWindowMaker(DocumentWindowMaker maker);
ObjRef ShowDocumentWindow(ObjRef document);
// The document a window shows (the window of the window tree's top), or null.
ObjRef DocumentOfWindow(ObjRef window);
ObjRef WindowOfDocument(ObjRef document);
// Lets a window maker record the document its window shows (retained until the window goes).
void AttachDocumentToWindow(ObjRef window, ObjRef document);
// Releases the document of a window that is being freed.
void ForgetWindowDocument(ObjRef window);

// The path of the document's own file (its "file" entry), empty without one.
std::string DocumentPath(ObjRef document);
// The path of the font file the document was read from, empty when it was not read from one.
std::string ImportedFilePath(ObjRef document);
// Writes the document through the database writer (`fontio::FontWriteDB`) to its own file;
// without one, or when its file may not be written, the save dialog asks where (Cancel there
// raises the cancel failure, 0).
void SaveDocument(ObjRef document);
// The same save to `path`, chosen already: as Save As with `path` the answer of its dialog
// (a file open in another document raises -49; a failed save leaves the old file, no other
// file behind, and the document with the file it had).
void SaveDocumentAs(ObjRef document, const std::string& path);
// Reverts the document of a window to its file: the file is opened again first, and only when
// that succeeded is the old window closed. A missing file is reported and nothing changes.
// Answers the new window, or null when nothing was reverted.
ObjRef RevertDocumentWindow(ObjRef window);
// Closes a document window, asking first when its document has unsaved changes: Save saves
// (a failed save keeps the window open), Don't Save closes, Cancel raises the cancel failure.
void CloseDocumentWindow(ObjRef window);
// The question of CloseDocumentWindow alone, for a window that closes by its own road: after
// Don't Save the document counts as clean, so that nothing asks again.
void AskToSaveChanges(ObjRef window);

void InstallDocumentMethods();
void ResetDocuments();

}  // namespace app::documents
