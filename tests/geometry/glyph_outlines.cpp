/*
 * Reads a font's glyphs by having FreeType walk each outline and call back for every move, line,
 * conic and cubic. The four callbacks share one Decomposer, which carries the pen position because
 * FreeType passes only control and end points. Each segment is stored as a cubic, so AppendGlyph
 * can replay any glyph with a single kind of curve call.
 */
#include "tests/geometry/glyph_outlines.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "geometry/engine/bez_path.h"

namespace {

struct Decomposer {
  std::vector<GlyphContour>* contours;
  BezPoint current;
};

BezPoint Pt(const FT_Vector* v) {
  return {static_cast<double>(v->x), static_cast<double>(v->y)};
}

int MoveTo(const FT_Vector* to, void* user) {
  auto* d = static_cast<Decomposer*>(user);
  d->current = Pt(to);
  // Opens the contour that the segment callbacks reach through back(), so a move has to come
  // first; FreeType starts each contour with one.
  d->contours->push_back({d->current, {}});
  return 0;
}

int LineTo(const FT_Vector* to, void* user) {
  auto* d = static_cast<Decomposer*>(user);
  const BezPoint p = Pt(to);
  // Both controls lie on the end point, not one on each end.
  d->contours->back().segments.push_back({d->current, p, p, p});
  d->current = p;
  return 0;
}

int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto* d = static_cast<Decomposer*>(user);
  const BezPoint c = Pt(control);
  const BezPoint p = Pt(to);
  // Each cubic control lies two thirds of the way from an end to the conic control: (0,0),
  // (30,60), (60,0) gives (20,40) and (40,40).
  const BezPoint c1{d->current.x + 2.0 / 3.0 * (c.x - d->current.x),
                    d->current.y + 2.0 / 3.0 * (c.y - d->current.y)};
  const BezPoint c2{p.x + 2.0 / 3.0 * (c.x - p.x), p.y + 2.0 / 3.0 * (c.y - p.y)};
  d->contours->back().segments.push_back({d->current, c1, c2, p});
  d->current = p;
  return 0;
}

int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* d = static_cast<Decomposer*>(user);
  const BezPoint p = Pt(to);
  d->contours->back().segments.push_back({d->current, Pt(c1), Pt(c2), p});
  d->current = p;
  return 0;
}

}  // namespace

std::vector<GlyphOutline> LoadGlyphOutlines(const std::string& font_path) {
  std::vector<GlyphOutline> glyphs;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return glyphs;
  FT_Face face = nullptr;
  if (FT_New_Face(library, font_path.c_str(), 0, &face) == 0) {
    // Zeroed shift and delta make FreeType pass coordinates unchanged.
    FT_Outline_Funcs funcs{};
    funcs.move_to = &MoveTo;
    funcs.line_to = &LineTo;
    funcs.conic_to = &ConicTo;
    funcs.cubic_to = &CubicTo;
    for (FT_Long i = 0; i < face->num_glyphs; ++i) {
      if (FT_Load_Glyph(face, static_cast<FT_UInt>(i), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) !=
          0) {
        continue;
      }
      // Skipped glyphs make list positions differ from font indices, hence the stored index.
      if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || face->glyph->outline.n_contours == 0) {
        continue;
      }
      GlyphOutline glyph{static_cast<unsigned>(i), static_cast<double>(face->glyph->advance.x), {}};
      Decomposer d{&glyph.contours, {0, 0}};
      if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &d) != 0) continue;
      glyphs.push_back(std::move(glyph));
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return glyphs;
}

void AppendGlyph(BezPath* path, const GlyphOutline& glyph, double dx, double dy) {
  for (const GlyphContour& c : glyph.contours) {
    BezPathMoveTo(path, c.start.x + dx, c.start.y + dy);
    for (const BezCurve& k : c.segments) {
      // p0 is not passed: each segment starts where the previous one ended.
      BezPathCurveTo(path, k.p1.x + dx, k.p1.y + dy, k.p2.x + dx, k.p2.y + dy, k.p3.x + dx,
                     k.p3.y + dy);
    }
    BezPathClosePath(path);
  }
}
