// Test helpers of the layout model: fonts made of named glyphs, sfnt tables out of a font
// file, and a text dump of a layout in the form that layout_judge.py writes from fontTools.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/layout/layout_data.h"

namespace fontlib::layout::testing {

inline const char* kPython = "/usr/bin/python3";
inline const std::string kJudge = std::string(QUILL_SOURCE_DIR) + "/tests/fontlib/layout/layout_judge.py";
inline const std::string kTexGyre = "/usr/share/texmf/fonts/opentype/public/tex-gyre/";

// A font whose glyph i is named names[i] (an empty name leaves the glyph unnamed).
std::unique_ptr<FONT> FontWithGlyphs(const std::vector<std::string>& names);
// The bytes of the table with that tag in an sfnt file; empty when it has none.
std::vector<uint8_t> TableOf(const std::vector<uint8_t>& file, const char* tag);
// Reads GPOS then GSUB of the file into the layout; the first reader error or 0.
int32_t ReadLayout(const std::vector<uint8_t>& file, FONT* font, OT_DATA* data);
// The glyph pairs are written with the names of the font's glyphs.
std::string Dump(const OT_DATA& data, const FONT* font);
// The coverage's glyph names in order, separated by blanks.
std::string InOrderNames(const OT_COVERAGE& coverage);
std::vector<std::string> Lines(const std::string& text);

}  // namespace fontlib::layout::testing
