// Small PostScript font programs made for the tests: a Type 3 font of the program's own
// writer (version 4) around glyph programs given as hexadecimal text.
#pragma once

#include <string>

namespace fontio::testing {

// A square of 100 units, filled, 500 wide: width 500, then moveto (0, 0), two relative
// lines, closepath, and the style byte with 0 (filled).
inline constexpr const char* kSquareGlyph = "64DDF8" "6464E9" "64D964EA" "6464D9EA" "FC" "64F5";

// A Type 3 font whose BuildChar begins with `version`, with `glyphs` (PostScript text of
// "CharDefs /name <hex> put" lines) and `extra` text before definefont.
inline std::string Type3Font(const std::string& version, const std::string& glyphs, const std::string& extra = "") {
  return "%!PS-Adobe-3.0 Resource-Font\n"
         "% ADL: 750.4 249.7 0\n"
         "12 dict begin\n"
         "/FontType 3 def\n"
         "/FontName /Crafted def\n"
         "/FontMatrix [0.001 0 0 0.001 0 0] def\n"
         "/FontBBox [0 0 1000 1000] def\n"
         "/Encoding 256 array def\n"
         "0 1 255 { Encoding exch /.notdef put } for\n"
         "Encoding 65 /A put\n"
         "/CharDefs 8 dict def\n"
         "/BuildChar { " + version + " pop pop } def\n" + glyphs + extra +
         "FontName currentdict end definefont pop\n";
}

}  // namespace fontio::testing
