// Real glyph outlines read with FreeType as scan-converter input, and FreeType's monochrome
// renderer as the judge of what the converter draws from the same pixel-space outline.
#pragma once

#include <string>
#include <vector>

#include "model/bitmaps/scan_converter.h"

namespace bitmaps {

struct JudgedFont {
  ScanFont font;
  std::vector<ScanGlyph> glyphs;  // contours walked with outer contours counter-clockwise
};

// Every glyph with an outline of the font's first face, in font units; empty on failure.
JudgedFont LoadJudgedFont(const std::string& path);

// The contours with every coordinate rounded to 1/64 pixel, the precision FreeType takes.
std::vector<ScanContour> QuantizeToFreeType(const std::vector<ScanContour>& contours);

// FreeType's monochrome rendering of pixel-space contours (even-odd, no dropout control):
// the inked pixels as a bitmap over whole pixels.
MonoBitmap FreeTypeRender(const std::vector<ScanContour>& pixel_contours);

}  // namespace bitmaps
