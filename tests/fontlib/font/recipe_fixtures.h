// Glyphs with box outlines and anchors for the recipe tests.
#pragma once

#include <cstring>

#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_layout.h"
#include "fontlib/outline/node.h"

namespace fontlib::testing {

// A closed rectangle (x0, y0)-(x1, y1) in every master, moved by 10 * master.
inline void AddBox(GLYPH* g, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const SHORTPOINT corners[4] = {SHORTPOINT(x0, y0), SHORTPOINT(x1, y0), SHORTPOINT(x1, y1), SHORTPOINT(x0, y1)};
  for (int k = 0; k < 4; ++k) {
    NODE_BUFFER node;
    node.SetFlags(k == 0 ? kNodeMove : kNodeLine);
    for (int32_t m = 0; m < g->masters; ++m) {
      node.SetPoint(g->masters, SHORTPOINT(corners[k].x + 10 * m, corners[k].y), m, 0);
    }
    g->AppendNode(node);
  }
}

inline void AddAnchor(GLYPH* g, const char* name, int32_t x, int32_t y) {
  if (g->layout == nullptr) g->layout = new GLYPH_LAYOUT();
  OT_LIST_RECORD record;
  record.Init();
  std::strncpy(record.name, name, sizeof record.name - 1);
  for (POINT& p : record.positions) p = POINT(x, y);
  g->layout->anchors.Append(&record, 1);
}

}  // namespace fontlib::testing
