// Reads every glyph outline of a font file through FreeType (in font units) into library
// contours, for the corpus test and the conversion benchmark.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fontlib/outline/contour.h"

namespace fontlib::test {

// The cubic fonts the corpus runs over: the URW base 35 in their CFF form, and TeX Gyre.
inline const char* kCubicCorpusFont = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";

struct OutlineSink {
  CONTOUR* contour;
  bool open = false;
  FT_Vector last{0, 0};
};

inline void AppendPoints(CONTOUR* c, uint16_t type, std::initializer_list<const FT_Vector*> points) {
  NODE_BUFFER buffer;
  buffer.SetFlags(type);
  int p = 0;
  for (const FT_Vector* v : points) buffer.SetPoint(1, SHORTPOINT(int32_t(v->x), int32_t(v->y)), 0, p++);
  c->AppendNode(buffer);
}

inline int MoveToCb(const FT_Vector* to, void* user) {
  auto* s = static_cast<OutlineSink*>(user);
  AppendPoints(s->contour, kNodeMove, {to});
  s->last = *to;
  return 0;
}
inline int LineToCb(const FT_Vector* to, void* user) {
  auto* s = static_cast<OutlineSink*>(user);
  AppendPoints(s->contour, kNodeLine, {to});
  s->last = *to;
  return 0;
}
inline int ConicToCb(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto* s = static_cast<OutlineSink*>(user);
  AppendPoints(s->contour, kNodeQuadratic, {control});
  AppendPoints(s->contour, kNodeLine, {to});
  s->last = *to;
  return 0;
}
inline int CubicToCb(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* s = static_cast<OutlineSink*>(user);
  AppendPoints(s->contour, kNodeCubic, {to, c1, c2});
  s->last = *to;
  return 0;
}

// Every glyph of the font as a one-master contour; empty on failure.
inline std::vector<std::unique_ptr<CONTOUR>> LoadGlyphOutlines(const std::string& path) {
  std::vector<std::unique_ptr<CONTOUR>> glyphs;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return glyphs;
  FT_Face face = nullptr;
  if (FT_New_Face(library, path.c_str(), 0, &face) == 0) {
    FT_Outline_Funcs funcs{};
    funcs.move_to = MoveToCb;
    funcs.line_to = LineToCb;
    funcs.conic_to = ConicToCb;
    funcs.cubic_to = CubicToCb;
    for (FT_Long g = 0; g < face->num_glyphs; ++g) {
      if (FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) continue;
      if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) continue;
      auto contour = std::make_unique<CONTOUR>(1);
      OutlineSink sink{contour.get()};
      FT_Outline_Decompose(&face->glyph->outline, &funcs, &sink);
      glyphs.push_back(std::move(contour));
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return glyphs;
}

// One TrueType contour as the font stores it: its points with their on-curve flags, turned to
// start on an on-curve point as the TrueType reader does.
using QuadraticContour = std::vector<std::pair<POINT, bool>>;

// The contours of every `stride`-th glyph of a TrueType font, glyph by glyph (contours with
// no on-curve point left out); empty when the font cannot be read.
inline std::vector<std::vector<QuadraticContour>> LoadQuadraticContours(const std::string& path, long stride = 1) {
  std::vector<std::vector<QuadraticContour>> glyphs;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return glyphs;
  FT_Face face = nullptr;
  if (FT_New_Face(library, path.c_str(), 0, &face) == 0) {
    for (FT_Long g = 0; g < face->num_glyphs; g += stride) {
      glyphs.emplace_back();
      if (FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) continue;
      const FT_Outline& outline = face->glyph->outline;
      for (int c = 0, first = 0; c < outline.n_contours; first = outline.contours[c++] + 1) {
        QuadraticContour points;
        for (int i = first; i <= outline.contours[c]; ++i) {
          points.emplace_back(POINT(int32_t(outline.points[i].x), int32_t(outline.points[i].y)),
                              (outline.tags[i] & 1) != 0);
        }
        auto start = std::find_if(points.begin(), points.end(), [](const auto& p) { return p.second; });
        if (start == points.end()) continue;
        std::rotate(points.begin(), start, points.end());
        glyphs.back().push_back(std::move(points));
      }
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return glyphs;
}

}  // namespace fontlib::test
