// Screen paths of a real font's glyphs for the fill and stroke comparisons and the benchmark:
// every outline of a font loaded with FreeType at a pixel size (unhinted), its quadratic
// pieces raised to cubics, placed in device coordinates (Y down) at an origin and baseline.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <string>
#include <vector>

#include "runtime/core/object.h"

namespace ui::framework::testing {

inline constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class GlyphOutlines {
 public:
  // Every `step`-th glyph with an outline; empty when the font cannot be read.
  GlyphOutlines(const std::string& file, int pixels, int step = 1);
  ~GlyphOutlines();
  GlyphOutlines(const GlyphOutlines&) = delete;
  GlyphOutlines& operator=(const GlyphOutlines&) = delete;

  FT_Library Library() const { return library_; }
  std::vector<FT_Outline>& Outlines() { return outlines_; }
  // The outline as a new screen path, its origin moved to (x, baseline) in device pixels.
  ObjRef ToPath(const FT_Outline& outline, double x, double baseline) const;

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  std::vector<FT_Outline> outlines_;
};

}  // namespace ui::framework::testing
