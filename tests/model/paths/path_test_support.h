// Small helpers of the path tests: whole-unit coordinates, and a walk that records the
// segments it is handed as text.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "model/paths/comp_path.h"
#include "model/paths/paths.h"
#include "runtime/collections/mlist.h"

inline constexpr Fixed U(double v) { return static_cast<Fixed>(v * 65536.0); }

inline std::string Num(Fixed v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", v / 65536.0);
  return b;
}

struct WalkLog {
  std::vector<std::string> items;
};

inline WalkLog& LogOf(PathWalkContext& c) { return *static_cast<WalkLog*>(c.user); }

inline void LogMoveto(Fixed x, Fixed y, PathWalkContext& c) {
  LogOf(c).items.push_back("M " + Num(x) + " " + Num(y));
  c.current = {x, y};
}
inline void LogLineto(Fixed x, Fixed y, PathWalkContext& c) {
  LogOf(c).items.push_back("L " + Num(x) + " " + Num(y));
  c.current = {x, y};
}
inline void LogCurveto(Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3, PathWalkContext& c) {
  LogOf(c).items.push_back("C " + Num(x1) + " " + Num(y1) + " " + Num(x2) + " " + Num(y2) + " " +
                           Num(x3) + " " + Num(y3));
  c.current = {x3, y3};
}
inline void LogQuadto(Fixed cx, Fixed cy, Fixed x, Fixed y, PathWalkContext& c) {
  LogOf(c).items.push_back("Q " + Num(cx) + " " + Num(cy) + " " + Num(x) + " " + Num(y));
  c.current = {x, y};
}
inline void LogClose(PathWalkContext& c) { LogOf(c).items.push_back("Z"); }

// A context that logs every segment; quadratics arrive as such unless `with_quadto` is false.
inline PathWalkContext LoggingContext(ObjRef path, WalkLog& log, bool with_quadto = true) {
  PathWalkContext c;
  PathWalkInit(path, c, nullptr);
  c.user = &log;
  c.moveto = LogMoveto;
  c.lineto = LogLineto;
  c.curveto = LogCurveto;
  c.quadto = with_quadto ? LogQuadto : nullptr;
  c.closepath = LogClose;
  return c;
}

inline std::vector<std::string> Walk(ObjRef path, bool with_quadto = true) {
  WalkLog log;
  PathWalkContext c = LoggingContext(path, log, with_quadto);
  PathForAll(path, c);
  return log.items;
}

// Owns a new object for the length of a test.
struct Owned {
  ObjRef obj;
  explicit Owned(ObjRef o) : obj(o) {}
  ~Owned() { if (obj != kNullObject && IsLiveHandle(obj)) SendFree(obj); }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  operator ObjRef() const { return obj; }
};

inline ObjRef NewCubic() { return ObjectNew(kClassCubicPath); }
inline ObjRef NewQuad() { return ObjectNew(kClassQuadPath); }
inline ObjRef NewPointArray() { return ObjectNew(kClassPointArray); }

// A new composite of the paths in order, which it then holds.
inline ObjRef CompositeOf(std::initializer_list<ObjRef> members) {
  const ObjRef c = NewCompPath();
  for (const ObjRef m : members) MListInsLast(CompPathList(c), m);
  return c;
}

// The path's points at `indices` given the type.
inline void RetypePoints(ObjRef path, std::initializer_list<int32_t> indices, uint8_t type) {
  for (const int32_t i : indices) {
    PathPoint p = PointArrayPoint(path, i);
    p.type = type;
    PointArrayStorePoint(path, i, p);
  }
}

// A closed quadratic path: a curve from the origin bowing up to the left, then back.
inline ObjRef QuadraticBow() {
  const ObjRef p = NewQuad();
  PathMoveto(p, 0, 0);
  PathQuadto(p, U(-50), U(40), U(-90), 0);
  PathClose(p);
  return p;
}

// A counterclockwise rectangle starting at its lower left corner.
inline ObjRef Box(double x0, double y0, double x1, double y1) {
  const ObjRef p = NewCubic();
  PathMoveto(p, U(x0), U(y0));
  PathLineto(p, U(x1), U(y0));
  PathLineto(p, U(x1), U(y1));
  PathLineto(p, U(x0), U(y1));
  PathClose(p);
  PathCleanup(p);
  return p;
}
