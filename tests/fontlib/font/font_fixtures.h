// Small fonts for the font-operation tests: glyphs by name, Unicode values and width, and
// the library with its standard name table for the span of one test.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/font/name_table.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/library_options.h"

namespace fontlib::testing {

inline GLYPH* AppendNamed(FONT& font, const char* name, std::initializer_list<uint32_t> codes = {},
                          int16_t width = 500, int32_t masters = 1) {
  auto* g = new GLYPH(masters);
  if (name != nullptr) g->SetName(name, 0);
  for (uint32_t c : codes) g->AddUnicode(c);
  for (int32_t m = 0; m < masters; ++m) g->advances[m].x = width;
  font.glyphs->Append(&g, 1);
  font.DropNameIndex();
  return g;
}

inline GLYPH* Loose(const char* name, std::initializer_list<uint32_t> codes = {}, int32_t masters = 1) {
  auto* g = new GLYPH(masters);
  if (name != nullptr) g->SetName(name, 0);
  for (uint32_t c : codes) g->AddUnicode(c);
  return g;
}

inline std::vector<std::string> Names(const FONT& font) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < font.GlyphCount(); ++i) {
    const GLYPH* g = font.GetGlyph(i);
    out.push_back(g == nullptr ? "<null>" : (g->GetName() ? g->GetName() : "<unnamed>"));
  }
  return out;
}

inline void AddPair(GLYPH* left, int32_t right, int16_t value, int32_t master = 0) {
  PAIR_REQUEST r;
  r.partner = right;
  r.value = value;
  r.master = master;
  left->SetKerningPair(r);
}

// Glyph `glyph` of the font placed in `user` as a component, moved by `offset`.
inline void AddComponent(GLYPH* user, int32_t glyph, SHORTPOINT offset = SHORTPOINT()) {
  if (user->components == nullptr) user->components = new GlyphComponents();
  COMPONENT c;
  c.Init();
  c.glyph = glyph;
  c.offsets[0] = offset;
  user->components->Append(&c, 1);
}

struct LibraryScope {
  LibraryScope() { InitLibrary(QUILL_STANDARD_NAM); }
  ~LibraryScope() { ShutdownLibrary(); }
};

}  // namespace fontlib::testing
