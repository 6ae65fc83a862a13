// Outlines as text for comparisons with FreeType: FreeType's outline of a glyph loaded
// unscaled, ours with components drawn in, and a form without closing lines and lone moves.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <sstream>
#include <string>
#include <vector>

#include "tests/fontlib/formats/t1_test_helpers.h"

namespace fontlib::test {

struct Sink {
  std::string text;
  FT_Vector start{0, 0};
  std::vector<std::string> contours;
};

inline std::string Pt(const FT_Vector* v) { return " " + std::to_string(v->x) + " " + std::to_string(v->y); }

// FreeType's outline in the text form of OutlineText, closing lines to the start dropped.
inline std::string FreeTypeOutlineAt(FT_Face face, FT_UInt index) {
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return "(not loaded)";
  FT_Outline_Funcs funcs{};
  funcs.move_to = [](const FT_Vector* to, void* user) {
    auto* s = static_cast<Sink*>(user);
    s->text += "M" + Pt(to) + "\n";
    return 0;
  };
  funcs.line_to = [](const FT_Vector* to, void* user) {
    auto* s = static_cast<Sink*>(user);
    s->text += "L" + Pt(to) + "\n";
    return 0;
  };
  funcs.conic_to = [](const FT_Vector*, const FT_Vector*, void* user) {
    static_cast<Sink*>(user)->text += "Q\n";
    return 0;
  };
  funcs.cubic_to = [](const FT_Vector* a, const FT_Vector* b, const FT_Vector* to, void* user) {
    auto* s = static_cast<Sink*>(user);
    s->text += "C" + Pt(a) + Pt(b) + Pt(to) + "\n";
    return 0;
  };
  Sink sink;
  FT_Outline_Decompose(&face->glyph->outline, &funcs, &sink);
  return sink.text;
}

inline std::string FreeTypeOutline(FT_Face face, const char* name) {
  return FreeTypeOutlineAt(face, FT_Get_Name_Index(face, name));
}

// The end point of a node line ("x y" at its end).
inline std::string EndPoint(const std::string& line) {
  size_t y = line.rfind(' ');
  size_t x = y == std::string::npos || y == 0 ? std::string::npos : line.rfind(' ', y - 1);
  return x == std::string::npos ? line : line.substr(x);
}

// Paths with a final line back to their start point dropped (the path closes anyway), lines
// that stay where they are dropped (FreeType leaves them out), and paths of a single move
// dropped (nothing is drawn).
inline std::string Normalized(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::vector<std::string>> paths;
  std::string line;
  while (std::getline(in, line)) {
    if (line[0] == 'M') paths.emplace_back();
    if (paths.empty()) paths.emplace_back();
    if (line[0] == 'L' && !paths.back().empty() && EndPoint(paths.back().back()) == EndPoint(line)) continue;
    paths.back().push_back(line);
  }
  std::string out;
  for (auto& path : paths) {
    if (path.size() > 1 && path.back()[0] == 'L' && path.back().substr(1) == path.front().substr(1)) path.pop_back();
    if (path.size() <= 1) continue;
    for (const std::string& l : path) out += l + "\n";
  }
  return out;
}

// Our glyph with its components drawn in (scaled and moved).
inline std::string ComposedOutline(const FONT& font, const GLYPH& glyph) {
  std::string out = OutlineText(glyph, 0);
  if (glyph.components == nullptr) return out;
  for (int32_t k = 0; k < glyph.components->count; ++k) {
    const COMPONENT& c = glyph.components->data[k];
    const GLYPH* part = font.GetGlyph(c.glyph);
    if (part != nullptr) out += OutlineText(*part, 0, c.offsets[0].x, c.offsets[0].y, c.scales[0].x, c.scales[0].y);
  }
  return out;
}

}  // namespace fontlib::test
