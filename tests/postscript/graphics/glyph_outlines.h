// Glyph outlines of real fonts, loaded with FreeType at a pixel size and handed to the
// graphics state as paths (quadratic pieces raised to cubics), for comparing what the
// graphics state paints with what FreeType renders of the same outlines.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstdint>
#include <string>
#include <vector>

namespace graphics::testing {

class GlyphSource {
 public:
  GlyphSource(const std::string& path, int pixels);
  ~GlyphSource();
  bool ok() const { return face_ != nullptr; }
  long GlyphCount() const { return face_ ? face_->num_glyphs : 0; }
  // Loads glyph g unhinted; false when it has no outline.
  bool Load(long g);
  FT_Outline* Outline() { return &face_->glyph->outline; }
  // Builds the loaded outline as the current path, at (originX, baselineY) on a Y-down canvas.
  void BuildPath(double originX, double baselineY);
  // FreeType's rendering of the loaded outline (antialiased or not) at the same place into a
  // width × height coverage image (0..255 a pixel).
  std::vector<uint8_t> Render(int width, int height, double originX, double baselineY, bool antialiased);
  // The outline stroked by FreeType's stroker with round caps and joins, rendered likewise.
  std::vector<uint8_t> RenderStroke(int width, int height, double originX, double baselineY, double penWidth);

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

}  // namespace graphics::testing
