// Small PostScript font programs made for the tests: a Type 3 font of the program's own
// writer (version 4) around glyph programs given as hexadecimal text.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/type1_text.h"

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

// Type 1 charstring bytes: numbers in the short forms (or the five-byte form when asked),
// operators as given (12 n for escapes).
struct CharString {
  std::vector<uint8_t> bytes;
  CharString& N(int32_t v) {
    if (v >= -107 && v <= 107) {
      bytes.push_back(static_cast<uint8_t>(v + 139));
    } else if (v >= 108 && v <= 1131) {
      bytes.push_back(static_cast<uint8_t>((v - 108) / 256 + 247));
      bytes.push_back(static_cast<uint8_t>((v - 108) % 256));
    } else if (v <= -108 && v >= -1131) {
      bytes.push_back(static_cast<uint8_t>((-v - 108) / 256 + 251));
      bytes.push_back(static_cast<uint8_t>((-v - 108) % 256));
    } else {
      Wide(static_cast<uint32_t>(v));
    }
    return *this;
  }
  CharString& Wide(uint32_t v) {
    bytes.push_back(255);
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(v >> shift));
    return *this;
  }
  CharString& Op(int op) {
    bytes.push_back(static_cast<uint8_t>(op));
    return *this;
  }
  CharString& Escape(int op) { return Op(12).Op(op); }
  // Bytes as they are: operand forms written by hand, or a number cut short.
  CharString& Raw(const std::vector<uint8_t>& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
  }
  // The encrypted string (four zero lead bytes) as PostScript hexadecimal text.
  std::string Hex() const {
    const std::string plain = std::string(4, '\0') + std::string(bytes.begin(), bytes.end());
    return "<" + quill::testing::HexDigits(quill::testing::Type1Encrypted(plain, sfnt::kCharstringKey)) + ">";
  }
};

// A Type 1 font in plain text: `encoding` pairs of code and glyph name, `glyphs` pairs of
// name and charstring, `subrs` the subroutines, `extra` text in the font dictionary.
inline std::string Type1Font(const std::vector<std::pair<int, std::string>>& encoding,
                             const std::vector<std::pair<std::string, CharString>>& glyphs,
                             const std::vector<CharString>& subrs = {}, const std::string& extra = "",
                             const std::string& matrix = "0.001 0 0 0.001 0 0") {
  std::string text =
      "%!PS-AdobeFont-1.0: Test 001\n"
      "12 dict begin\n"
      "/FontType 1 def\n"
      "/FontName /Test-Regular def\n"
      "/FontMatrix [" + matrix + "] def\n"
      "/Encoding 256 array def\n"
      "0 1 255 { Encoding exch /.notdef put } for\n";
  for (const auto& [code, name] : encoding) text += "Encoding " + std::to_string(code) + " /" + name + " put\n";
  text += "/Private 8 dict def\nPrivate /Subrs [";
  for (const CharString& subr : subrs) text += " " + subr.Hex();
  text += " ] put\n/CharStrings 16 dict def\n";
  for (const auto& [name, glyph] : glyphs) text += "CharStrings /" + name + " " + glyph.Hex() + " put\n";
  return text + extra + "FontName currentdict end definefont pop\n";
}

}  // namespace fontio::testing
