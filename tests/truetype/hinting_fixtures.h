// Small fonts and glyphs for the hinting interpreter's tests: a font with the zones and
// stems a test names, glyphs from point lists or from a real font's unscaled outlines.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "fontlib/font/font.h"
#include "fontlib/glyph/glyph.h"
#include "fontlib/outline/node.h"
#include "truetype/tt_hint_commands.h"
#include "truetype/tt_interpreter.h"

namespace fontlib::testing {

struct ZoneSpec {
  int16_t position, width;
};

struct StemSpec {
  uint16_t width;
  int16_t thresholds[4];
};

inline void SetHints(FONT& font, uint16_t unitsPerEm, std::initializer_list<ZoneSpec> bottom,
                     std::initializer_list<ZoneSpec> top, std::initializer_list<StemSpec> hStems,
                     std::initializer_list<StemSpec> vStems) {
  font.info.unitsPerEm = unitsPerEm;
  TT_INFO& tt = font.ttInfo;
  for (auto* zones : {&tt.bottomZones, &tt.topZones}) zones->Clear();
  for (auto* stems : {&tt.hStems, &tt.vStems}) stems->Clear();
  tt.triples.Clear();
  auto addZones = [](ITEMARRAY<TT_ZONE>* to, std::initializer_list<ZoneSpec> specs) {
    for (const ZoneSpec& s : specs) {
      TT_ZONE z;
      z.Clear();
      z.position = s.position;
      z.width = s.width;
      to->Append(&z, 1);
    }
  };
  auto addStems = [](ITEMARRAY<TT_STEM>* to, std::initializer_list<StemSpec> specs) {
    for (const StemSpec& s : specs) {
      TT_STEM stem;
      stem.Clear();
      stem.width = s.width;
      for (int k = 0; k < 4; ++k) stem.ppm[k] = s.thresholds[k];
      to->Append(&stem, 1);
    }
  };
  addZones(&tt.bottomZones, bottom);
  addZones(&tt.topZones, top);
  addStems(&tt.hStems, hStems);
  addStems(&tt.vStems, vStems);
}

struct NodeSpec {
  uint16_t type;  // kNodeMove starts a contour
  int16_t x, y;
};

inline void AddNodes(GLYPH& g, std::initializer_list<NodeSpec> nodes) {
  for (const NodeSpec& n : nodes) {
    NODE_BUFFER node;
    node.SetFlags(n.type);
    node.SetPoint(g.masters, SHORTPOINT(n.x, n.y), 0, 0);
    g.AppendNode(node);
  }
}

inline void SetAdvance(GLYPH& g, int16_t width) { g.advances[0].x = width; }

// Appends a typed command with its parameters and returns it.
inline TTH_COMMAND* Add(TTH_INTERPRETER& it, int32_t code, std::initializer_list<int32_t> values) {
  TTH_COMMAND* c = it.CreateCommand(code);
  int32_t j = 0;
  for (int32_t v : values) c->parameters[j++] = v;
  it.AppendCommand(c);
  return c;
}

// The (x, y) of every current point.
inline std::vector<std::pair<int32_t, int32_t>> Positions(const TTH_INTERPRETER& it) {
  std::vector<std::pair<int32_t, int32_t>> out;
  for (int32_t i = 0; i < it.points.count; ++i) out.emplace_back(it.points.data[i].x, it.points.data[i].y);
  return out;
}

// The codes of the program in order.
inline std::vector<int32_t> Codes(const TTH_BASIC_INTERPRETER& it) {
  std::vector<int32_t> out;
  for (int32_t i = 0; i < it.CommandCount(); ++i) out.push_back(it.Command(i)->code);
  return out;
}

inline std::vector<int32_t> Parameters(const TTH_COMMAND* c) {
  return std::vector<int32_t>(c->parameters, c->parameters + c->parameterCount);
}

}  // namespace fontlib::testing
