// The import of a font's 'GDEF' table into its glyphs: glyph classes, attachment points (as
// anchors named "x<point>") and ligature carets, each stored in the glyph's layout data.
#pragma once

namespace fontlib {

class FONT;
class OT_BUFFER;

// The buffer holds the 'GDEF' bytes. A cut or inconsistent table throws OT_EXCEPTION -100,
// leaving what was stored before in the glyphs.
void ImportGdef(OT_BUFFER* buffer, FONT* font);

}  // namespace fontlib
