// FreeType's view of a font's glyphs, unscaled: where it puts each point and what advance it
// gives. A font we write must look the same to it as the font we read.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

namespace truetype::testing {

struct FtOutline {
  std::vector<FT_Vector> points;
  std::vector<char> tags;
  std::vector<short> contours;
  FT_Pos advance = 0;
};

std::vector<FtOutline> LoadOutlines(const std::string& path);
// Every glyph of `written` has the points, on-curve flags, contours and advance of `original`.
void ExpectSameOutlines(const std::string& original, const std::string& written);

}  // namespace truetype::testing
