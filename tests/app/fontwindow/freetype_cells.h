// FreeType's rendering of a DejaVuSans glyph where a grid cell's image puts it, and the
// comparison of a drawn cell with it: the em (ascent plus descent) fills 29 of the image's
// 42 rows starting 6 rows down, the glyph's box centred across 43 columns.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "runtime/numeric/rect.h"

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

namespace fontwindow::testing {

class FreeTypeCells {
 public:
  FreeTypeCells();  // DejaVuSans
  explicit FreeTypeCells(const char* font_path);
  ~FreeTypeCells();
  FreeTypeCells(const FreeTypeCells&) = delete;
  FreeTypeCells& operator=(const FreeTypeCells&) = delete;

  // 44 x 42 coverage values, top row first. The box, ascent and descent are in the document's
  // units, `units_per_font_unit` of them to one unit of the font file.
  std::vector<uint8_t> Coverage(uint32_t unicode, const Rect& box_units, double ascent, double descent,
                                double units_per_font_unit);
  // The same for a glyph by its index in the font file.
  std::vector<uint8_t> GlyphCoverage(uint32_t glyph_index, const Rect& box_units, double ascent, double descent,
                                     double units_per_font_unit);
  // The face itself, for what a check needs besides (metrics, glyph count, outlines).
  FT_Face face() const { return face_; }
  // The glyph's advance width in the font file's units (0 when the font lacks it).
  int32_t Advance(uint32_t unicode);

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

// How far a drawn image area (its gray levels, read by `gray(x, y)` for x < 44, y < 42) lies
// from the coverage: the mean difference in levels and the pixels off by more than 96.
struct CellDifference {
  double mean = 0;
  int far_off = 0;
};
CellDifference CompareCell(const std::vector<uint8_t>& coverage, const std::function<int(int x, int y)>& gray);

}  // namespace fontwindow::testing
