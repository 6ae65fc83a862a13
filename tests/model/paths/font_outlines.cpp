/*
 * Turns the glyphs of a font's first face into plain contours of doubles in font units.
 * FT_Outline_Decompose drives the four callbacks, which append to the Decoding passed as their
 * user pointer; a move opens a contour, and the segments that follow go to the newest one. The
 * loader then adds FreeType's bounding box and the orientation of each contour taken alone.
 */
#include "font_outlines.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H

namespace {

struct Decoding {
  std::vector<OutlineContour> contours;
};

void Set(double out[2], const FT_Vector* v) {
  out[0] = static_cast<double>(v->x);
  out[1] = static_cast<double>(v->y);
}

// Returning 0 lets the decomposition go on; any other value would stop it with an error.
int MoveTo(const FT_Vector* to, void* user) {
  auto& d = *static_cast<Decoding*>(user);
  d.contours.emplace_back();
  Set(d.contours.back().start, to);
  return 0;
}

int LineTo(const FT_Vector* to, void* user) {
  OutlineSegment s{1, {}};
  Set(s.pts[0], to);
  static_cast<Decoding*>(user)->contours.back().segments.push_back(s);
  return 0;
}

int ConicTo(const FT_Vector* c, const FT_Vector* to, void* user) {
  OutlineSegment s{2, {}};
  Set(s.pts[0], c);
  Set(s.pts[1], to);
  static_cast<Decoding*>(user)->contours.back().segments.push_back(s);
  return 0;
}

int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  OutlineSegment s{3, {}};
  Set(s.pts[0], c1);
  Set(s.pts[1], c2);
  Set(s.pts[2], to);
  static_cast<Decoding*>(user)->contours.back().segments.push_back(s);
  return 0;
}

}  // namespace

std::vector<OutlineGlyph> LoadOutlineGlyphs(const std::string& path) {
  std::vector<OutlineGlyph> glyphs;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return glyphs;
  FT_Face face = nullptr;
  if (FT_New_Face(library, path.c_str(), 0, &face) == 0) {
    // Zeroed shift and delta pass the coordinates through unchanged.
    FT_Outline_Funcs funcs{};
    funcs.move_to = MoveTo;
    funcs.line_to = LineTo;
    funcs.conic_to = ConicTo;
    funcs.cubic_to = CubicTo;
    for (FT_Long i = 0; i < face->num_glyphs; ++i) {
      if (FT_Load_Glyph(face, FT_UInt(i), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) continue;
      FT_Outline& outline = face->glyph->outline;
      // Glyphs without contours, such as a space, are left out, so a position in the result can
      // differ from the glyph index; g.index keeps the real one.
      if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || outline.n_contours == 0) continue;
      Decoding d;
      if (FT_Outline_Decompose(&outline, &funcs, &d) != 0) continue;
      // The loop below pairs decoded contours with FreeType's by position, so the counts must
      // agree.
      if (d.contours.size() != size_t(outline.n_contours)) continue;
      OutlineGlyph g;
      g.index = unsigned(i);
      FT_BBox box;
      FT_Outline_Get_BBox(&outline, &box);
      g.bbox[0] = double(box.xMin);
      g.bbox[1] = double(box.yMin);
      g.bbox[2] = double(box.xMax);
      g.bbox[3] = double(box.yMax);
      short first = 0;
      for (short k = 0; k < outline.n_contours; ++k) {
        const short last = outline.contours[k];
        // Contour ends are indices into the whole glyph and must be made relative. With ends 3 and
        // 7, the second contour has first 4, end_index 3 and 4 points.
        short end_index = static_cast<short>(last - first);
        FT_Outline one{};
        one.n_contours = 1;
        one.n_points = static_cast<short>(last - first + 1);
        // The temporary outline borrows the glyph's arrays and owns nothing, so it needs no
        // release.
        one.points = outline.points + first;
        one.tags = outline.tags + first;
        one.contours = &end_index;
        d.contours[size_t(k)].freetype_orientation = FT_Outline_Get_Orientation(&one);
        first = static_cast<short>(last + 1);
      }
      g.contours = std::move(d.contours);
      glyphs.push_back(std::move(g));
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return glyphs;
}
