// Real glyph outlines for the curve engine's corpus test and benchmark: loads the glyphs of an
// installed font with FreeType, unscaled, as lists of cubic contours.
#pragma once

#include <string>
#include <vector>

#include "geometry/engine/bez_types.h"

// One closed contour: a start point and cubic segments (lines have controls on their ends).
struct GlyphContour {
  BezPoint start;
  std::vector<BezCurve> segments;
};

struct GlyphOutline {
  unsigned index;
  double advance;
  std::vector<GlyphContour> contours;
};

// Every glyph of the font's first face that has an outline, quadratic curves raised to cubic.
// Empty when the file cannot be opened.
std::vector<GlyphOutline> LoadGlyphOutlines(const std::string& font_path);

// Appends the outline, shifted by (dx, dy), to an engine path as closed contours.
void AppendGlyph(BezPath* path, const GlyphOutline& glyph, double dx, double dy);
