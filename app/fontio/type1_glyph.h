// Type 1 charstrings into characters of the document: each glyph program is decrypted and
// run to build cubic contours, stem hints, the advance width and `seac` components. A
// subroutine is decrypted at its first call and kept in the context for the font's glyphs.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/fontio/ps_read_context.h"

namespace fontio {

// Converts one glyph: answers the new character of number `code` (not yet in the font). On
// failure the character is freed and the failure raised again.
ObjRef ConvertType1Glyph(std::string_view charstring, int32_t code, PSReadContext& context);

// Runs a glyph's charstring (encrypted when the font's lenIV is 0 or more) to its end or to
// `return`.
void InterpretType1CharString(std::string_view charstring, PSReadContext& context);

// The font code of a standard-encoding code (from `seac`), through the glyph name the
// standard encoding has there; -1 when it names `.notdef` or a glyph the font's encoding
// does not hold.
int32_t FontCodeOfStandardCode(int32_t standardCode, const PSReadContext& context);

}  // namespace fontio
