// PostScript hints for every unhinted glyph of a font from the development kit's autohinter,
// then standard stems for a font that has none. Used before a font is written as Type 1 or
// OpenType (CFF).
#pragma once

#include <string>

#include "fontlib/font/font.h"

namespace fontlib {

// horizontalOnly: the kit's alternate switch (its horizontal stems instead of its vertical
// ones); otherwise each glyph gets stems of both directions. `missing` (when given) receives
// what the kit lacked, empty when it ran; the progress callback is told it once
// (kT1ProgressKitMissing) so that the program can name it to the user.
void AutohintFontWithKit(FONT* font, bool horizontalOnly, FONT::ProgressCallback progress,
                         std::string* missing = nullptr);

}  // namespace fontlib
