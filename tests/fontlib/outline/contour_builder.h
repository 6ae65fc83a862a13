// Small helpers to build contours in tests: every master gets the same shape, shifted by
// (7·m, −3·m) for master m so that masters are told apart.
#pragma once

#include <initializer_list>
#include <utility>

#include "fontlib/outline/contour.h"

namespace fontlib::test {

inline SHORTPOINT MasterPoint(int x, int y, int m) { return SHORTPOINT(x + 7 * m, y - 3 * m); }

inline NODE* AddNode(CONTOUR& c, uint16_t flags, std::initializer_list<std::pair<int, int>> points) {
  NODE_BUFFER buffer;
  buffer.SetFlags(flags);
  int p = 0;
  for (auto [x, y] : points) {
    for (int m = 0; m < c.masters; ++m) buffer.SetPoint(c.masters, MasterPoint(x, y, m), m, p);
    ++p;
  }
  return c.AppendNode(buffer);
}

inline void Move(CONTOUR& c, int x, int y, uint16_t extra = 0) {
  AddNode(c, kNodeMove | extra, {{x, y}});
}
inline void Line(CONTOUR& c, int x, int y, uint16_t extra = 0) {
  AddNode(c, kNodeLine | extra, {{x, y}});
}
inline void Quad(CONTOUR& c, int x, int y) { AddNode(c, kNodeQuadratic, {{x, y}}); }
// Control points first, end point last, as a curve call gives them.
inline void Cubic(CONTOUR& c, int x1, int y1, int x2, int y2, int x3, int y3, uint16_t extra = 0) {
  AddNode(c, kNodeCubic | extra, {{x3, y3}, {x1, y1}, {x2, y2}});
}

// A two-path outline with every node type: a square and a path with curves and a
// quadratic run.
inline void BuildSample(CONTOUR& c) {
  Move(c, 0, 0);
  Line(c, 100, 0);
  Line(c, 100, 100);
  Line(c, 0, 100);
  Move(c, 200, 200, kNodeMark);
  Cubic(c, 250, 200, 300, 250, 300, 300);
  Quad(c, 300, 400);
  Quad(c, 200, 400);
  Line(c, 150, 350);
  Cubic(c, 150, 300, 180, 200, 200, 200);
}

}  // namespace fontlib::test
