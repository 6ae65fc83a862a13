#include "tests/truetype/freetype_outlines.h"

#include <gtest/gtest.h>

#include FT_OUTLINE_H

namespace truetype::testing {

std::vector<FtOutline> LoadOutlines(const std::string& path) {
  FT_Library lib;
  EXPECT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face;
  EXPECT_EQ(FT_New_Face(lib, path.c_str(), 0, &face), 0) << path;
  std::vector<FtOutline> outlines(static_cast<size_t>(face->num_glyphs));
  for (FT_Long i = 0; i < face->num_glyphs; ++i) {
    if (FT_Load_Glyph(face, static_cast<FT_UInt>(i), FT_LOAD_NO_SCALE) != 0) continue;
    const FT_Outline& o = face->glyph->outline;
    FtOutline& r = outlines[static_cast<size_t>(i)];
    r.points.assign(o.points, o.points + o.n_points);
    for (short k = 0; k < o.n_points; ++k) r.tags.push_back(static_cast<char>(o.tags[k] & 1));
    r.contours.assign(o.contours, o.contours + o.n_contours);
    r.advance = face->glyph->advance.x;
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return outlines;
}

void ExpectSameOutlines(const std::string& original, const std::string& written) {
  const auto a = LoadOutlines(original);
  const auto b = LoadOutlines(written);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i].points.size(), b[i].points.size()) << written << " glyph " << i;
    for (size_t k = 0; k < a[i].points.size(); ++k) {
      ASSERT_EQ(a[i].points[k].x, b[i].points[k].x) << written << " glyph " << i << " point " << k;
      ASSERT_EQ(a[i].points[k].y, b[i].points[k].y) << written << " glyph " << i << " point " << k;
    }
    ASSERT_EQ(a[i].tags, b[i].tags) << written << " glyph " << i;
    ASSERT_EQ(a[i].contours, b[i].contours) << written << " glyph " << i;
    ASSERT_EQ(a[i].advance, b[i].advance) << written << " glyph " << i;
  }
}

}  // namespace truetype::testing
