// The program's own TrueType writer: a document font written as a TrueType file of fifteen
// tables (and, when asked, the tables kept from the font it was read from), with glyphs
// 0 to 3 (.notdef, .null, nonmarkingreturn, space) first, the glyphs of the standard order
// next and the rest in character order; outlines, composites and glyph programs come from
// the TrueType glyph classes. The font's notice texts travel at the end of 'cvt ' in the
// trail the reader takes back (a plain record, no protection).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/core/object.h"

namespace fontio {

// Bits of the TrueType flags word the writer reads.
inline constexpr uint32_t kTTWritePrep = 0x01 | 0x08;
inline constexpr uint32_t kTTWriteSequential = 0x80;  // post 2.0 always; Macintosh cmap format 6
inline constexpr uint32_t kTTWriteKeepHhea = 0x100;   // ascender and descender as the font says
inline constexpr uint32_t kTTWriteKeptTables = 0x200;
inline constexpr uint32_t kTTWriteSymbol = 0x400;

// The whole file. `product` is the program's name and version, used in the generated names.
std::vector<uint8_t> WriteSfntFont(ObjRef font, uint32_t flags, const std::string& product);

// The 16-bit values the notice trail appends to the control values for `texts` (each cut
// to 259 characters): the texts two characters to a value, each ended by a 0 value, a fixed
// sentence, the number of texts and the number of values appended; nothing without texts.
std::vector<uint16_t> CvtNoticeTrail(const std::vector<std::string>& texts);

}  // namespace fontio
