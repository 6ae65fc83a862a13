// The text a text sample prints: the typed text read as glyph text (characters, glyph names
// after a slash, Unicode values after a backslash) into the characters to set and the text
// shown in the page header; or, for the word "notices" on a font that keeps a trail of
// notices, every notice of the trail. Also the characters of a sample text file.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "runtime/core/object.h"

namespace generate {

struct SampleText {
  std::string glyphs;   // UTF-8: what is set in the font
  std::string display;  // UTF-8: the tokens as typed, for the header
  bool notices = false;  // the font's notices stand for the word "notices"
};

// At most 260 UTF-16 units each. A glyph name whose glyph has no Unicode value adds nothing.
SampleText PrepareSampleText(ObjRef font, const std::string& typed);

// The characters of a sample text file as UTF-16: a byte-order mark and UTF-16 of either
// byte order are recognised, other text that is not UTF-8 reads as Windows Latin 1.
std::u16string SampleFileUnits(std::span<const uint8_t> bytes);

}  // namespace generate
