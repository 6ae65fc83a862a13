// Reads every glyph outline of a font file through FreeType (in font units) into library
// contours, for the corpus test and the conversion benchmark.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <memory>
#include <string>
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

}  // namespace fontlib::test
