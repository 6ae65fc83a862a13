// The program's own OpenType writer: a document font written as an OpenType font with
// PostScript (CFF) outlines, eleven tables filled from the font's values, characters and
// kerning pairs.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "opentype/io_stream.h"
#include "runtime/core/object.h"

namespace otf {
class NAMETable;
}

namespace bridge {

// The glyph index each written character got, by character number.
using GlyphMap = std::map<uint16_t, uint16_t>;

// 0 when the font was written, 1 when the laid-out font could not be. `product` is the
// program's name and version, used in the generated names. The user's Cancel (raised by the
// progress) passes to the caller; any other failure inside one glyph leaves that glyph out.
int32_t WriteOpenTypeFont(otf::IOStream& stream, ObjRef font, const std::string& product);
// Font-wide values of the tables the factory holds.
void FillOpenTypeTables(ObjRef font, const std::string& product);
// Name IDs 0 to 6 under the name table's current selection.
void AddNameRecords(ObjRef font, otf::NAMETable& names, const std::string& product);
// The font's kerning pairs between written characters as the GPOS "kern" feature.
void KerningToGPOS(ObjRef font, const GlyphMap& glyphs);

}  // namespace bridge
