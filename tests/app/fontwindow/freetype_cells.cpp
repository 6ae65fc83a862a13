#include "tests/app/fontwindow/freetype_cells.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <cstdlib>

#include "tests/app/fontwindow/dejavu_font.h"

namespace fontwindow::testing {

FreeTypeCells::FreeTypeCells() : FreeTypeCells(kDejaVuSans) {}

FreeTypeCells::FreeTypeCells(const char* font_path) {
  FT_Init_FreeType(&library_);
  FT_New_Face(library_, font_path, 0, &face_);
}

FreeTypeCells::~FreeTypeCells() {
  FT_Done_Face(face_);
  FT_Done_FreeType(library_);
}

int32_t FreeTypeCells::Advance(uint32_t unicode) {
  if (FT_Load_Glyph(face_, FT_Get_Char_Index(face_, unicode), FT_LOAD_NO_SCALE) != 0) return 0;
  return static_cast<int32_t>(face_->glyph->metrics.horiAdvance);
}

std::vector<uint8_t> FreeTypeCells::Coverage(uint32_t unicode, const Rect& box_units, double ascent, double descent,
                                             double units_per_font_unit) {
  return GlyphCoverage(FT_Get_Char_Index(face_, unicode), box_units, ascent, descent, units_per_font_unit);
}

std::vector<uint8_t> FreeTypeCells::GlyphCoverage(uint32_t glyph_index, const Rect& box_units, double ascent,
                                                  double descent, double units_per_font_unit) {
  std::vector<uint8_t> out(44 * 42, 0);
  if (face_ == nullptr || FT_Load_Glyph(face_, glyph_index, FT_LOAD_NO_SCALE) != 0) return out;
  const double s = 29.0 / (ascent + std::abs(descent));  // pixels per document unit
  const double k = s * units_per_font_unit;               // pixels per font unit
  const double left = box_units.left / 65536.0, right = box_units.right / 65536.0;
  const double ox = (right - left) < 43 / s ? 43 / 2.0 - s * (left + (right - left) / 2) : 0;
  const double oy = 6 + s * ascent;  // the baseline, rows from the top
  FT_Outline& outline = face_->glyph->outline;
  for (int i = 0; i < outline.n_points; ++i) {
    const double x = ox + k * outline.points[i].x, y_up = 42 - (oy - k * outline.points[i].y);
    outline.points[i].x = std::lround(x * 64);
    outline.points[i].y = std::lround(y_up * 64);
  }
  FT_Bitmap bitmap{};
  bitmap.width = 44;
  bitmap.rows = 42;
  bitmap.pitch = 44;
  bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
  bitmap.num_grays = 256;
  bitmap.buffer = out.data();
  FT_Outline_Get_Bitmap(library_, &outline, &bitmap);
  return out;
}

CellDifference CompareCell(const std::vector<uint8_t>& coverage, const std::function<int(int x, int y)>& gray) {
  CellDifference d;
  long total = 0;
  for (int y = 0; y < 42; ++y) {
    for (int x = 0; x < 44; ++x) {
      const int want = 255 - coverage[static_cast<size_t>(y) * 44 + x];
      const int off = std::abs(want - gray(x, y));
      total += off;
      if (off > 96) ++d.far_off;
    }
  }
  d.mean = total / (44.0 * 42.0);
  return d;
}

}  // namespace fontwindow::testing
