// Small outline builders for glyph tests.
#pragma once

#include "fontlib/outline/contour.h"
#include "fontlib/outline/node.h"

namespace fontlib {

// Appends a one-point node; master m is the point moved right by m * spread.
inline void AddNode(CONTOUR& c, uint16_t type, int32_t x, int32_t y, int32_t spread = 0) {
  NODE_BUFFER node;
  node.SetFlags(type);
  for (int32_t m = 0; m < c.masters; ++m) node.SetPoint(c.masters, SHORTPOINT(x + m * spread, y), m, 0);
  c.AppendNode(node);
}

// Point p of node i in master m.
inline SHORTPOINT PointOf(const CONTOUR& c, int32_t i, int32_t m = 0, int p = 0) {
  return c.GetNode(i)->Point(c.masters, m, p);
}

// A closed rectangle path of four nodes.
inline void AddRectangle(CONTOUR& c, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t spread = 0) {
  AddNode(c, kNodeMove, x0, y0, spread);
  AddNode(c, kNodeLine, x1, y0, spread);
  AddNode(c, kNodeLine, x1, y1, spread);
  AddNode(c, kNodeLine, x0, y1, spread);
}

}  // namespace fontlib
