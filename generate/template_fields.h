// The fields of the PostScript templates: a caret and one character in a template line
// ("^0" to "^z", codes 0 to 74) stands for a value of the font being written, filled from
// the generation context. Fields that belong to a particular writer (the Type 1 sections and
// programs, the Type 3 procedures, the Multiple Master values, the print job's sample) are
// passed to the context's hooks. Texts of the font reach the output as PostScript reads them
// safely: names with name characters only, other texts escaped as string bodies. Also here:
// the small writers the fields share (blue zones, standard stems and stem snaps, the encoding
// vector).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/core/object.h"

class MStream;

namespace generate {

// The expander of every font template (`StreamWriteListTemplate`'s callback): writes field
// `code` for `font` (the context argument) and answers how many characters of `rest` it used.
size_t WriteFontTemplateField(MStream& stream, void* font, int32_t code, std::string_view rest, void* user);
// Writes a font template through WriteFontTemplateField.
void WriteFontTemplate(MStream& stream, ObjRef font, std::string_view list);

// A name as PostScript reads one: name characters only, so that no font text can end the
// name (or a line of a metrics file) and add code of its own.
std::string NameCharacters(std::string_view text);
// The PostScript font name: tag PostScriptFontName, else FamilyName-StyleName (without the
// style when it is empty or "Regular") made a name token.
std::string PostScriptFontName(ObjRef font);
// The weight: NameWeight, else the style name made a token and cut before "Italic",
// "Oblique" or "Slanted"; "Medium" when nothing is left.
std::string FontWeightName(ObjRef font);
// The full name: FullFontName, else FamilyName-StyleName as for the PostScript name, not
// made a token.
std::string FontFullName(ObjRef font);

// Blue zones: `other` selects the zones whose kind bits are 0 (OtherBlues), else the others.
int32_t CountZonesOfKind(ObjRef zones, bool other);
void WriteZoneList(ObjRef zones, MStream& stream, bool other);
void WriteStdStem(ObjRef font, bool horizontal, MStream& stream);
void WriteStemSnap(ObjRef font, bool horizontal, MStream& stream);
// The Encoding value: "StandardEncoding", or an array built with dup/put.
void WriteEncodingVector(MStream& stream);
// "1,2,3".
std::string JoinShortsWithCommas(const int16_t* values, int32_t count);

}  // namespace generate
