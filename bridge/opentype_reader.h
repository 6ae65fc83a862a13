// The program's own OpenType reader: an OpenType font with PostScript (CFF) outlines read
// into a new document font through the document receiver, one character per glyph and
// Unicode value, with outlines, hints, widths, names, kerning and the font-wide values.
#pragma once

#include "opentype/io_stream.h"
#include "runtime/core/object.h"

namespace bridge {

// The new document font (freed with FreeReceivedFonts), or null when the stream holds no
// OpenType font with PostScript outlines.
ObjRef ReadOpenTypeFont(otf::IOStream& stream);

}  // namespace bridge
