// The program's own Type 3 glyph programs into characters of the document: each glyph is a
// string of compact byte codes (not encrypted) in one of four dialects, chosen by the writer
// version that the font's `BuildChar` procedure names.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/fontio/ps_read_context.h"

namespace fontio {

// Failure of a version 1 to 3 curve before any contour: "the file is in an unknown format".
inline constexpr int16_t kErrUnknownGlyphFormat = 11501;
inline constexpr int32_t kExtraReadingGlyphs = 0x10003;

// The writer version of the name that `BuildChar` begins with (1 to 4; 2 for a name the
// list does not hold) and whether it is the absolute-coordinates ("A") variant.
struct Type3Dialect {
  int16_t version = 2;
  bool absolute = false;
};
Type3Dialect Type3DialectOf(std::string_view buildCharName);

// Converts one glyph: answers the new character of number `code` (not yet in the font). On
// failure the character is freed and the failure raised again.
ObjRef ConvertType3Glyph(std::string_view program, int32_t code, PSReadContext& context);

}  // namespace fontio
