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

// One FreeType rendering made ready: the outline in 26.6 over a cleared monochrome bitmap
// with a pixel of margin, so that timing can cover the rendering alone.
struct FreeTypeJob {
  std::vector<long> xs, ys;  // 26.6, moved to the bitmap's origin
  std::vector<char> tags;
  std::vector<short> ends;
  std::vector<unsigned char> buffer;
  int left = 0, bottom = 0, width = 0, rows = 0, pitch = 0;
  bool smart_dropouts = false;  // FreeType's own dropout control (smart, stubs included)
};
FreeTypeJob PrepareFreeType(const std::vector<ScanContour>& pixel_contours, bool smart_dropouts = false);
// Clears the job's bitmap and renders into it with FT_Outline_Get_Bitmap.
void RunFreeType(FreeTypeJob& job);

// FreeType's monochrome rendering of pixel-space contours (even-odd, by default without
// dropout control): the inked pixels as a bitmap over whole pixels.
MonoBitmap FreeTypeRender(const std::vector<ScanContour>& pixel_contours, bool smart_dropouts = false);

}  // namespace bitmaps
