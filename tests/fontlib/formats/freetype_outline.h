// Outlines as text for comparisons with FreeType: FreeType's outline of a glyph loaded
// unscaled, ours with components drawn in, and a form without closing lines and lone moves.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <string>
#include <string_view>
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
inline std::string_view EndPoint(std::string_view line) {
  const size_t y = line.rfind(' ');
  const size_t x =
      y == std::string_view::npos || y == 0 ? std::string_view::npos : line.rfind(' ', y - 1);
  return x == std::string_view::npos ? line : line.substr(x);
}

// The lines of a text as getline gives them: a last line without its newline counts.
inline std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// Paths with a final line back to their start point dropped (the path closes anyway), lines
// that stay where they are dropped (FreeType leaves them out), and paths of a single move
// dropped (nothing is drawn). The kept lines are views into the text; each path is a range of
// them, so that long outlines cost no string per line.
inline std::string Normalized(const std::string& text) {
  auto kind = [](std::string_view line) { return line.empty() ? '\0' : line[0]; };
  std::vector<std::string_view> kept;
  std::vector<size_t> starts;  // where each path begins in kept
  for (const std::string_view line : Lines(text)) {
    if (kind(line) == 'M' || starts.empty()) starts.push_back(kept.size());
    if (kind(line) == 'L' && kept.size() > starts.back() && EndPoint(kept.back()) == EndPoint(line))
      continue;
    kept.push_back(line);
  }
  std::string out;
  out.reserve(text.size());
  for (size_t p = 0; p < starts.size(); ++p) {
    const size_t first = starts[p];
    size_t end = p + 1 < starts.size() ? starts[p + 1] : kept.size();
    if (end - first > 1 && kind(kept[end - 1]) == 'L' &&
        kept[end - 1].substr(1) == kept[first].substr(1))
      --end;
    if (end - first <= 1) continue;
    for (size_t k = first; k < end; ++k) {
      out += kept[k];
      out += '\n';
    }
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
