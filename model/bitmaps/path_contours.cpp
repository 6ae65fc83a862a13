#include "model/bitmaps/path_contours.h"

#include "model/paths/path_messages.h"
#include "model/paths/path_walk.h"

namespace bitmaps {
namespace {

std::vector<ScanContour>& Out(PathWalkContext& c) { return *static_cast<std::vector<ScanContour>*>(c.user); }

// A segment with no contour begun starts one at the walk's current point.
ScanContour& Open(PathWalkContext& c) {
  std::vector<ScanContour>& out = Out(c);
  if (out.empty()) out.push_back({{c.current.x, c.current.y}, {}});
  return out.back();
}

void MoveTo(Fixed x, Fixed y, PathWalkContext& c) {
  Out(c).push_back({{x, y}, {}});
  c.current = c.subpath_start = {x, y};
}

void LineTo(Fixed x, Fixed y, PathWalkContext& c) {
  Open(c).segments.push_back({false, {}, {}, {x, y}});
  c.current = {x, y};
}

void CurveTo(Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3, PathWalkContext& c) {
  Open(c).segments.push_back({true, {x1, y1}, {x2, y2}, {x3, y3}});
  c.current = {x3, y3};
}

}  // namespace

std::vector<ScanContour> ContoursOfPath(ObjRef path, const XformRecord* transform) {
  std::vector<ScanContour> out;
  if (path == kNullObject) return out;
  PathWalkContext c;
  PathWalkInit(path, c, transform);
  c.moveto = MoveTo;
  c.lineto = LineTo;
  c.curveto = CurveTo;
  c.user = &out;
  PathForAll(path, c);
  std::erase_if(out, [](const ScanContour& contour) { return contour.segments.empty(); });
  return out;
}

ScanContour ReversedContour(const ScanContour& c) {
  std::vector<ScanPoint> ends{c.start};
  for (const ScanSegment& s : c.segments) ends.push_back(s.to);
  ScanContour r;
  r.start = ends.back();
  for (size_t i = c.segments.size(); i-- > 0;) {
    const ScanSegment& s = c.segments[i];
    r.segments.push_back({s.curve, s.c2, s.c1, ends[i]});
  }
  return r;
}

}  // namespace bitmaps
