// EPS artwork imported into one glyph as one undoable change: the file chosen by the user is
// read with the EPS reader into the rectangle from the origin to the font's ascent (so its
// height becomes the ascent and its lower-left corner the origin), its subpaths added to the
// glyph's outline (or put in place of it), and an empty glyph takes a plain black fill and a
// width of 1.05 times the ascent.
#pragma once

#include <string>

#include "runtime/core/object.h"
#include "runtime/io/stream.h"
#include "runtime/numeric/fixed.h"

namespace generate {

// Point triples the imported artwork may reach.
inline constexpr int32_t kEpsImportPointLimit = 5000;

// Asks for an EPS file and imports it into `character`; nothing when the user cancels.
void EPSCharRead(ObjRef character, ObjRef manager, bool replace);
// Imports the EPS text of `stream` (read from the file `name`) into `character` through
// `manager`'s command stack. Failures pass on, the character unchanged; a file the reader
// cannot follow is named in the failure's explanation.
void EPSImportStream(ObjRef character, ObjRef manager, bool replace, const StreamRef& stream,
                     const std::string& name);
// The artwork of EPS text as a new composite path with a plain black fill (both the
// caller's), fitted to the rectangle from the origin to `ascent`: the clipboard's EPS.
ObjRef EPSReadOutline(const StreamRef& stream, Fixed ascent, ObjRef* style);

// The class message CharRead of EPSRead.
void InstallEPSReadMethods();

}  // namespace generate
