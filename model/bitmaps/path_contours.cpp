#include "model/bitmaps/path_contours.h"

#include <algorithm>
#include <utility>

#include "model/paths/path_messages.h"
#include "model/paths/path_walk.h"

namespace bitmaps {
namespace {

// The contours made so far, and the segments of the last one gathered in a list that is kept
// from path to path: each contour then gets its segments in one block of the exact size.
struct Gathered {
  std::vector<ScanContour> out;
  std::vector<ScanSegment> pending;
  void Flush() {
    if (!out.empty() && !pending.empty())
      out.back().segments.assign(pending.begin(), pending.end());
    pending.clear();
  }
};

Gathered& Out(PathWalkContext& c) {
  return *static_cast<Gathered*>(c.user);
}

// A segment with no contour begun starts one at the walk's current point.
std::vector<ScanSegment>& Open(PathWalkContext& c) {
  Gathered& g = Out(c);
  if (g.out.empty()) g.out.push_back({{c.current.x, c.current.y}, {}});
  return g.pending;
}

void MoveTo(Fixed x, Fixed y, PathWalkContext& c) {
  Gathered& g = Out(c);
  g.Flush();
  g.out.push_back({{x, y}, {}});
  c.current = c.subpath_start = {x, y};
}

void LineTo(Fixed x, Fixed y, PathWalkContext& c) {
  Open(c).push_back({false, {}, {}, {x, y}});
  c.current = {x, y};
}

void CurveTo(Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3, PathWalkContext& c) {
  Open(c).push_back({true, {x1, y1}, {x2, y2}, {x3, y3}});
  c.current = {x3, y3};
}

}  // namespace

std::vector<ScanContour> ContoursOfPath(ObjRef path, const XformRecord* transform) {
  if (path == kNullObject) return {};
  thread_local std::vector<ScanSegment> pending;
  Gathered g{{}, std::move(pending)};
  g.pending.clear();
  PathWalkContext c;
  PathWalkInit(path, c, transform);
  c.moveto = MoveTo;
  c.lineto = LineTo;
  c.curveto = CurveTo;
  c.user = &g;
  struct KeepList {  // the list goes back for the next path, also when the walk fails
    Gathered& g;
    ~KeepList() { pending = std::move(g.pending); }
  } keep{g};
  PathForAll(path, c);
  g.Flush();
  std::erase_if(g.out, [](const ScanContour& contour) { return contour.segments.empty(); });
  return std::move(g.out);
}

void ReverseContour(ScanContour& c) {
  // Each segment ends where the one before it started, with its controls swapped.
  ScanPoint end = c.start;
  for (ScanSegment& s : c.segments) {
    std::swap(s.to, end);
    std::swap(s.c1, s.c2);
  }
  c.start = end;
  std::reverse(c.segments.begin(), c.segments.end());
}

ScanContour ReversedContour(const ScanContour& c) {
  ScanContour r = c;
  ReverseContour(r);
  return r;
}

}  // namespace bitmaps
