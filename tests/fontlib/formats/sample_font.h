// A small library font built in code for transfer tests: an outlined "A" with two Unicode
// values and stems, a "B" built from a component of "A", an empty slot, and a "C" with a
// quadratic outline; a kerning pair, names and metrics.
#pragma once

#include <memory>

#include "fontlib/font/encoding.h"
#include "fontlib/font/font.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/library_helpers.h"
#include "fontlib/outline/node.h"

namespace fontlib::testing {

inline void AddNode(CONTOUR* c, uint16_t flags, std::initializer_list<int16_t> xy) {
  SHORTPOINT pairs[3];
  int n = 0;
  for (auto it = xy.begin(); it != xy.end(); it += 2) pairs[n++] = SHORTPOINT(it[0], it[1]);
  NODE_BUFFER node;
  node.Set(1, flags, pairs);
  c->AppendNode(node);
}

inline GLYPH* NewGlyph(const char* name, int16_t advance) {
  auto* g = new GLYPH(1);
  g->SetName(name, 0);
  g->advances[0] = SHORTPOINT(advance, 800);
  g->bottoms[0] = -200;
  return g;
}

inline std::unique_ptr<FONT> MakeSampleFont() {
  auto font = std::make_unique<FONT>(0);
  FONT_INFO& info = font->info;
  SetString(&info.familyName, "Sample");
  SetString(&info.fullName, "Sample Bold Italic");
  SetString(&info.copyright, "(c) nobody");
  info.SetUnitsPerEm(2048);
  info.styleFlags = 0x21;
  info.italicAngle = -12.5;
  std::memcpy(info.vendorCode, "QLMR", 4);
  font->ttInfo.unitsPerEm = 2048;
  font->ttInfo.typoAscender = 1600;
  font->ttInfo.typoDescender = -400;
  font->ttInfo.typoLineGap = 201;
  font->ttInfo.winAscent = 1900;
  font->ttInfo.winDescent = 500;
  font->ttInfo.weightClass = 700;
  font->ttInfo.widthClass = 5;
  font->masters.records[0].xHeight = 1000;
  font->masters.records[0].capHeight = 1400;

  GLYPH* a = NewGlyph("A", 1200);
  a->AddUnicode(0x41);
  a->AddUnicode(0x391);
  AddNode(a, kNodeMove, {0, 0});
  AddNode(a, kNodeLine, {600, 1400});
  AddNode(a, kNodeCubic, {1200, 0, 800, 900, 1100, 300});
  a->hints = new HINTS(1);
  STEM stem;
  stem.position = 0;
  stem.width = 120;
  a->hints->horizontal->Append(&stem, 1);
  stem.position = 300;
  stem.width = 90;
  a->hints->vertical->Append(&stem, 1);

  GLYPH* b = NewGlyph("B", 1100);
  b->AddUnicode(0x42);
  b->components = new GlyphComponents();
  COMPONENT component;
  component.SetSingle(0, SHORTPOINT(10, 20), DPOINT(1.0, 1.0));
  b->components->Append(&component, 1);

  GLYPH* c = NewGlyph("C", 900);
  c->AddUnicode(0x43);
  AddNode(c, kNodeMove, {0, 0});
  AddNode(c, kNodeQuadratic, {400, 800});
  AddNode(c, kNodeLine, {800, 0});

  GLYPH* none = nullptr;
  font->glyphs->Append(&a, 1);
  font->glyphs->Append(&b, 1);
  font->glyphs->Append(&none, 1);
  font->glyphs->Append(&c, 1);

  PAIR_REQUEST pair;
  pair.partner = 1;
  pair.value = -50;
  a->SetKerningPair(pair);

  font->encoding = new ENCODING();
  font->encoding->SetName(65, "A");
  font->encoding->SetName(66, "B");
  return font;
}

}  // namespace fontlib::testing
