// Values a PostScript font does not carry, derived before it is handed on: vertical metrics
// from the glyph extents, strikeout and code-page fields, alignment zones and Unicode values
// from the names, and outlines sheared by the slant of the font matrix.
#pragma once

namespace fontlib {

class FONT;

// Windows, horizontal-header and typographic vertical metrics from the glyphs' boxes (first
// master, components included). spread: the line gap is shared out over the ascender and
// the descender. Returns the font.
FONT* DeriveVerticalMetrics(FONT* font, bool spread);
// Completes a FONT read from a PostScript source in place.
void FinishPostScriptFont(FONT* font);

}  // namespace fontlib
