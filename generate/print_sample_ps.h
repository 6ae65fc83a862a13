// The PostScript sample pages of the print job: a prolog (the job's opening lines, the font
// being proofed downloaded as the Type 3 font "TestFont", the recoding procedures and the
// page machinery), a header band on every page (title button, inset box with the size, the
// font, the notice and who printed it when), and three kinds of page: a PostScript file run
// with TestFont defined, a key map of one cell per glyph, and one glyph filling the page.
//
// Every text taken from the font or from a file name reaches the page as an escaped
// PostScript string, so nothing in a font can add code of its own to the job.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/core/object.h"
#include "runtime/io/mfile.h"

class MStream;

namespace generate {

// The prolog; `glyph` (or none) limits the download to one glyph, `size` selects TestFont at
// that size when `download` is set.
void WritePrintPrologue(MStream& stream, ObjRef font, ObjRef glyph, int32_t size, bool download);
void WritePrintTrailer(MStream& stream);

// The page producers; `selection` is the font window's selected glyphs (an MList, or none).
void PrintPSFilePS(MStream& stream, ObjRef font, const FileRef& file);
void PrintKeyMapPS(MStream& stream, ObjRef font, ObjRef selection, int radix, int32_t size, bool selected_only,
                   bool show_undefined);
void PrintGlyphPS(MStream& stream, ObjRef font, int32_t code);

// A key text as a PostScript string body: ( ) and backslash escaped, bytes above 128 as
// three octal digits.
std::string EscapeKeyText(const std::string& text);

}  // namespace generate
