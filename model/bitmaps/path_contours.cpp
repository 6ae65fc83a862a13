#include "model/bitmaps/path_contours.h"

#include <algorithm>
#include <utility>

#include "model/paths/comp_path.h"
#include "model/paths/cubic_path.h"
#include "model/paths/path_messages.h"
#include "model/paths/path_walk.h"

namespace bitmaps {
namespace {

// The sink of a walk, and whether a contour has been started.
struct SinkWalk {
  ContourSink& sink;
  bool started = false;
};

SinkWalk& WalkOf(PathWalkContext& c) {
  return *static_cast<SinkWalk*>(c.user);
}

// A segment with no contour begun starts one at the walk's current point.
ContourSink& Open(PathWalkContext& c) {
  SinkWalk& walk = WalkOf(c);
  if (!walk.started) {
    walk.sink.Start({c.current.x, c.current.y});
    walk.started = true;
  }
  return walk.sink;
}

void MoveTo(Fixed x, Fixed y, PathWalkContext& c) {
  SinkWalk& walk = WalkOf(c);
  walk.sink.Start({x, y});
  walk.started = true;
  c.current = c.subpath_start = {x, y};
}

void LineTo(Fixed x, Fixed y, PathWalkContext& c) {
  Open(c).Segment({false, {}, {}, {x, y}});
  c.current = {x, y};
}

void CurveTo(Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3, PathWalkContext& c) {
  Open(c).Segment({true, {x1, y1}, {x2, y2}, {x3, y3}});
  c.current = {x3, y3};
}

// The contours made so far, and the segments of the last one gathered in a list that is kept
// from path to path: each contour then gets its segments in one block of the exact size.
class Gathered final : public ContourSink {
 public:
  explicit Gathered(std::vector<ScanSegment>&& pending) : pending(std::move(pending)) {
    this->pending.clear();
  }
  void Start(const ScanPoint& start) override {
    Flush();
    out.push_back({start, {}});
  }
  void Segment(const ScanSegment& segment) override { pending.push_back(segment); }
  void Flush() {
    if (!out.empty() && !pending.empty())
      out.back().segments.assign(pending.begin(), pending.end());
    pending.clear();
  }

  std::vector<ScanContour> out;
  std::vector<ScanSegment> pending;
};

// A cubic contour's segments handed straight to the sink, as the context's procedures above
// take them from the contour's walk without a transform: a quadratic segment goes through the
// walk's elevation, the segments of no kind are passed over.
struct SinkSegments {
  PathWalkContext& c;  // the walk's context, whose procedures are those above
  FixedPoint from{};   // where the next segment starts

  void Start(const PathPoint& first) {
    MoveTo(first.x, first.y, c);
    from = {first.x, first.y};
  }
  void Segment(uint8_t kind, const PathPoint& c1, const PathPoint& c2,
               const PathPoint* stored_end) {
    const FixedPoint end =
        stored_end != nullptr ? FixedPoint{stored_end->x, stored_end->y} : c.subpath_start;
    ContourSink& sink = WalkOf(c).sink;
    switch (kind) {
      case kPointMove:
        MoveTo(end.x, end.y, c);
        break;
      case kPointStraight:
        sink.Segment({false, {}, {}, {end.x, end.y}});
        break;
      case kPointCubic:
        sink.Segment({true, {c1.x, c1.y}, {c2.x, c2.y}, {end.x, end.y}});
        break;
      case kPointQuadratic:
        c.current = from;
        WalkElevateQuad(c2.x, c2.y, end.x, end.y, c);
        break;
      default:
        break;
    }
    from = end;
  }
};

}  // namespace

void WalkPathContours(ObjRef path, const XformRecord* transform, ContourSink& sink) {
  if (path == kNullObject) return;
  SinkWalk walk{sink};
  PathWalkContext c;
  PathWalkInit(path, c, transform);
  c.moveto = MoveTo;
  c.lineto = LineTo;
  c.curveto = CurveTo;
  c.user = &walk;
  // Without a transform the contours' segments go to the sink as they are read; with one,
  // through the context's procedures.
  const auto to_sink = [](ObjRef, const StoredCubicPoints& stored, void* data) {
    CubicPointsInPlace points{stored.points};
    SinkSegments segments{*static_cast<PathWalkContext*>(data)};
    WalkCubicSegments(points, stored.count, stored.closed, segments);
  };
  if (transform == nullptr ? ForEachCubicContourInPlace(path, to_sink, &c)
                           : PathForAllInPlace(path, c))
    return;
  PathForAll(path, c);
}

std::vector<ScanContour> ContoursOfPath(ObjRef path, const XformRecord* transform) {
  if (path == kNullObject) return {};
  thread_local std::vector<ScanSegment> pending;
  Gathered g(std::move(pending));
  struct KeepList {  // the list goes back for the next path, also when the walk fails
    Gathered& g;
    ~KeepList() { pending = std::move(g.pending); }
  } keep{g};
  WalkPathContours(path, transform, g);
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
