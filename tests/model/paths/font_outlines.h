// Glyph outlines of installed fonts read with FreeType, unscaled, contour by contour, with
// FreeType's own orientation of each contour and bounding box of each glyph as the judge.
#pragma once

#include <string>
#include <vector>

struct OutlineSegment {
  int kind;           // 1 line, 2 quadratic, 3 cubic
  double pts[3][2];   // controls then end
};

struct OutlineContour {
  double start[2];
  std::vector<OutlineSegment> segments;
  int freetype_orientation;  // FT_Orientation of the contour alone
};

struct OutlineGlyph {
  unsigned index;
  std::vector<OutlineContour> contours;
  double bbox[4];  // FreeType's xMin, yMin, xMax, yMax
};

// Every glyph of the font's first face with an outline; empty when the file cannot be read.
std::vector<OutlineGlyph> LoadOutlineGlyphs(const std::string& path);
