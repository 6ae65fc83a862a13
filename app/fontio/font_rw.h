// The font reader and writer classes: `FontRW` knows the program's own document database
// (".qlm", an object graph with the signature "Qlm4") and the order in which an opened file
// is offered to the readers; `PSFontRead` reads PostScript font programs. All their messages
// go to the class, never to an instance.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/core/object.h"
#include "runtime/io/mfile.h"
#include "runtime/io/stream.h"

namespace fontio {

// Failure when no reader understood a file: "the file is in an unknown format" while
// reading the file (operation 3).
inline constexpr int16_t kErrUnknownFormat = 11501;
inline constexpr int32_t kExtraReadingFile = 0x10003;

// Attaches the class-level methods of FontRW and PSFontRead (CanRead, FontRead, FontWrite,
// FontOpen, FontWriteDB, OpenForWrite). Safe to call more than once.
void RegisterFontRWMethods();

// Whether the stream holds a document database (a QlmDoc or a bare OutlineFont); false on
// any failure, the user's Cancel included.
bool CanRead(const StreamRef& stream);
// The object graph of a database, retained for the caller, or none. The user's Cancel,
// -108 and -1100 are raised again; other failures give none.
ObjRef FontRead(const StreamRef& stream);
// Writes the object graph of `object` to the stream.
void FontWrite(ObjRef object, const StreamRef& stream);

// Opens a font file into a document. `document` is a new, empty QlmDoc; `file` a file object
// (class MFile), or none to ask the user for one. Answers the font read (its `document` tag
// names its document, which the caller now owns), an OidArray of fonts (each with its own
// document) for a file of several fonts, or none when the user cancelled the choice of file.
// Readers are tried in a fixed order: the database, then the font library on a worker thread
// (files whose kind the library knows; PostScript Type 3 programs excepted), then the
// PostScript reader (not for a file that begins as an sfnt font the library refused: it holds
// no PostScript program). Failures (extra 0x10003, "read the file", unless a reader raised its
// own): 2 for a missing file, 5 for one this user may not read, -20006 for a folder or any
// other path that is no plain file, 5101 for a file that begins as a font of a kind the library
// reads but that no reader could read (a damaged font), 11501 when no reader understood it; -49 when the
// file is open in a window already, the user's Cancel, and what the readers raise.
ObjRef FontOpen(ObjRef document, ObjRef file);

// FontOpen for a caller that holds `document` and shows what it is given (the documents
// helper's font file reader): a single font read with a document of its own moves into
// `document` together with that document's background and bitmap fonts, so that `document`
// is the one document to show. A file of several fonts answers an MList of fonts, each
// with its own document, which is retained once for the caller. Null when nothing was read.
ObjRef OpenFontIntoDocument(ObjRef document, const std::string& path);

// Saves the font's document in its database file, asking for a file first when it has none,
// when `saveAs` is set, or when its file may not be written. The new content goes to a
// temporary file made in the target's folder and replaces the old file only once it is
// complete: a failed save leaves the old file, and the document the file it had, and raises
// why (5 no access, the codes of save_failure.h for what failed on disk, -202 otherwise).
// A saved document is clean, its window's title and cells are refreshed and its file joins
// the recent files (save_services.h).
void FontWriteDB(ObjRef font, bool saveAs);
// Chooses the file the document is saved in (asking when it has none or `saveAs` is set),
// makes it the document's file and answers its path. Cancel raises failure 0 (extra 0); a
// file open in another document raises -49.
std::string OpenForWrite(ObjRef font, bool saveAs);
// The name the save dialog suggests: the font's PostScript name (else its name) as one safe
// path component, with ".qlm".
std::string SuggestedDatabaseName(ObjRef font);

}  // namespace fontio
