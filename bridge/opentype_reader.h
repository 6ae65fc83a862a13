// The program's own OpenType reader: an OpenType font with PostScript (CFF) outlines read
// into a new document font through the document receiver, one character per glyph and
// Unicode value, with outlines, hints, widths, names, kerning and the font-wide values.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "opentype/io_stream.h"
#include "runtime/core/object.h"

namespace bridge {

// The new document font (freed with FreeReceivedFonts), or null when the stream holds no
// OpenType font with PostScript outlines.
ObjRef ReadOpenTypeFont(otf::IOStream& stream);

// Glyph names as the document keeps them: the charset name, else (and for a glyph other
// than 0 named ".notdef") one made from the Unicode value ("uni%04X", "u%X" above 0xFFFF);
// a name taken before gets ".002", ".003", ...
class GlyphNamer {
 public:
  std::string Name(const std::string& charsetName, std::uint32_t glyph, std::uint32_t unicode);

 private:
  std::set<std::string> taken_{".notdef"};
};

// The font's two stem widths: the standard width (or the first snap width without one) and
// the first snap width that differs from it (0 when none does).
std::pair<double, double> StemPair(double standard, const std::vector<double>& snaps);

}  // namespace bridge
