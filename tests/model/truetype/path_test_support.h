// Small outlines for the outline preparation and cutting tests.
#pragma once

#include <initializer_list>
#include <vector>

#include "model/paths/comp_path.h"
#include "model/paths/path_messages.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

constexpr Fixed U(double v) { return static_cast<Fixed>(v * 65536.0); }

// A new cubic path through the points with straight segments; closed unless `open`.
inline ObjRef PolygonPath(std::initializer_list<std::pair<double, double>> points, bool open = false) {
  const ObjRef p = ObjectNew(kClassCubicPath);
  bool first = true;
  for (auto [x, y] : points) {
    if (first)
      PathMoveto(p, U(x), U(y));
    else
      PathLineto(p, U(x), U(y));
    first = false;
  }
  if (open)
    PathCleanup(p);
  else
    PathClose(p);
  return p;
}

// A new open cubic path of one curve segment.
inline ObjRef CurvePath(double x0, double y0, double x1, double y1, double x2, double y2, double x3,
                        double y3) {
  const ObjRef p = ObjectNew(kClassCubicPath);
  PathMoveto(p, U(x0), U(y0));
  PathCurveto(p, U(x1), U(y1), U(x2), U(y2), U(x3), U(y3));
  PathCleanup(p);
  return p;
}

inline std::vector<PathTriple> Triples(ObjRef path) {
  std::vector<PathTriple> out(size_t(PathCountTriples(path)));
  for (size_t i = 0; i < out.size(); ++i) PathGetTriple(path, int32_t(i), out[i]);
  return out;
}

// A new composite holding the paths.
inline ObjRef CompositeOf(std::initializer_list<ObjRef> paths) {
  const ObjRef comp = NewCompPath();
  for (ObjRef p : paths) MListInsLast(CompPathList(comp), p);
  return comp;
}
