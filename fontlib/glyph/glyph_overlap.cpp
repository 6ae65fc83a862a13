#include "fontlib/glyph/glyph_overlap.h"

#include <algorithm>
#include <cmath>

#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/library_options.h"
#include "fontlib/glyph/united_paths.h"
#include "fontlib/outline/contour.h"
#include "fontlib/outline/contour_iterator.h"
#include "fontlib/outline/simple_iterator.h"

namespace fontlib {
namespace {

OverlapService& Service() {
  static OverlapService service = nullptr;
  return service;
}

// Reads the walked paths as plain outlines; quadratics arrive doubled and are halved here.
class PathCollector : public CONTOUR_ITERATOR {
 public:
  std::vector<OverlapPath> paths;

  // Room for the segments of the paths that follow, one a node (most nodes make one).
  void ExpectSegments(int32_t nodes) { expected_ = static_cast<size_t>(std::max(nodes, 0)); }

  void Begin() override {}
  void MoveTo(const POINT& p, int) override {
    paths.emplace_back();
    paths.back().segments.reserve(expected_);
    paths.back().start[0] = p.x;
    paths.back().start[1] = p.y;
    at_[0] = p.x;
    at_[1] = p.y;
  }
  void LineTo(const POINT& p) override { Line(p.x, p.y); }
  void LineSegment(const VECTOR& l) override {
    Line(l.p0.x, l.p0.y);
    Line(l.p1.x, l.p1.y);
  }
  void CurveTo(const CURVE& c) override {
    Line(c.p0.x, c.p0.y);
    Add(OverlapSegment::kCubic, {{double(c.p1.x), double(c.p1.y)}, {double(c.p2.x), double(c.p2.y)},
                                 {double(c.p3.x), double(c.p3.y)}});
  }
  void QuadTo(const SHORTSPLINE& q, int) override {
    Line(q.p0.x / 2.0, q.p0.y / 2.0);
    Add(OverlapSegment::kQuadratic, {{q.p1.x / 2.0, q.p1.y / 2.0}, {q.p2.x / 2.0, q.p2.y / 2.0}, {0, 0}});
  }
  int Close() override { return 0; }
  int End() override { return 0; }

 private:
  void Line(double x, double y) {
    if (paths.empty() || (x == at_[0] && y == at_[1])) return;
    Add(OverlapSegment::kLine, {{x, y}, {0, 0}, {0, 0}});
  }
  void Add(OverlapSegment::Kind kind, std::initializer_list<std::initializer_list<double>> pts) {
    if (paths.empty()) return;
    OverlapSegment s;
    s.kind = kind;
    int i = 0;
    for (const auto& p : pts) {
      s.pts[i][0] = *p.begin();
      s.pts[i][1] = *(p.begin() + 1);
      ++i;
    }
    const int last = kind == OverlapSegment::kLine ? 0 : kind == OverlapSegment::kQuadratic ? 1 : 2;
    at_[0] = s.pts[last][0];
    at_[1] = s.pts[last][1];
    paths.back().segments.push_back(s);
  }
  double at_[2] = {};
  size_t expected_ = 0;
};

POINT Rounded(const double p[2]) {
  return POINT(static_cast<int32_t>(std::lround(p[0])), static_cast<int32_t>(std::lround(p[1])));
}

POINT Doubled(const POINT& p) { return POINT(p.x * 2, p.y * 2); }

// Writes the plain outlines into the target through the rebuilding visitor.
void WritePaths(const std::vector<OverlapPath>& paths, CONTOUR* target) {
  SIMPLE_ITERATOR writer(target);
  writer.Begin();
  for (const OverlapPath& path : paths) {
    if (path.segments.empty()) continue;
    POINT at = Rounded(path.start);
    writer.MoveTo(at, 0);
    for (const OverlapSegment& s : path.segments) {
      if (s.kind == OverlapSegment::kLine) {
        at = Rounded(s.pts[0]);
        writer.LineTo(at);
      } else if (s.kind == OverlapSegment::kCubic) {
        const POINT end = Rounded(s.pts[2]);
        writer.CurveTo(CURVE(at, Rounded(s.pts[0]), Rounded(s.pts[1]), end));
        at = end;
      } else {
        const POINT end = Rounded(s.pts[1]);
        writer.QuadTo(SHORTSPLINE(Doubled(at), Doubled(Rounded(s.pts[0])), Doubled(end)), 1);
        at = end;
      }
    }
    writer.Close();
  }
  writer.End();
}

// Whether paths with a marked move node are left out of overlap operations.
bool ProtectMarked() {
  const LIBRARY_OPTIONS* options = LibraryOptions();
  return options != nullptr && options->protectMarkedPaths != 0;
}

bool IsMarkedPath(const CONTOUR& c, int32_t first) {
  const NODE* move = c.GetNode(first);
  return move != nullptr && (move->Flags() & kNodeMark) != 0;
}

// Walks the paths of the outline in master m: a path for which `walk` answers true goes to
// the collector, the others are appended to `passed` (when given).
template <class Walk>
void SortPaths(const CONTOUR& c, int32_t m, Walk walk, CONTOUR* passed, PathCollector* collector) {
  for (int32_t i = 0, last = 0; i < c.nodeCount; i = last + 1) {
    const int32_t first = c.GetContourStart(i);
    last = c.GetContourEnd(i);
    if (first < 0 || last < i) break;
    if (!walk(first)) {
      if (passed != nullptr) passed->AppendNodes(&c, first, last - first + 1);
      continue;
    }
    CONTOUR scratch(c.masters);
    scratch.AppendNodes(&c, first, last - first + 1);
    collector->ExpectSegments(last - first + 1);
    scratch.Iterate(collector, m, 0, 0);
  }
}

int32_t RunService(const std::vector<OverlapPath>& in, const OverlapRequest& request,
                   std::vector<OverlapPath>* out) {
  if (in.empty()) return 0;
  return Service() != nullptr ? Service()(in, request, out) : kOverlapNoService;
}

// The shared road of the glyph operations: the paths chosen by the flags are walked in master
// m, the others (and protected marked paths) pass through; `make` turns the walked paths into
// the new paths, which follow the passed-through ones. A failed service leaves the glyph as it
// was: the engine answers nothing then, and the walked paths would otherwise be lost.
template <class Make>
int32_t ReplaceWalkedPaths(GLYPH* g, int32_t m, int32_t flags, Make make) {
  if (g->hints != nullptr) {
    g->hints->BeginOutlineEdit(g);
    g->hints->SpreadMaster(m);
  }
  const bool all = (flags & kOverlapAllPaths) != 0 || !g->HasSelection();
  const bool protect = ProtectMarked();
  CONTOUR kept(g->masters);
  PathCollector collector;
  SortPaths(*g, m, [&](int32_t first) {
    return (all || g->ContourHasSelection(first)) && !(protect && IsMarkedPath(*g, first));
  }, &kept, &collector);
  CONTOUR made(g->masters);
  const int32_t code = make(collector.paths, &made);
  if (code == 0) {
    kept.AppendNodes(&made, 0, made.nodeCount);
    g->CONTOUR::Assign(&kept);
  }
  g->FinishEdit(m, nullptr);
  if (g->hints != nullptr) g->hints->EndOutlineEdit(g);
  return code;
}

}  // namespace

void SetOverlapService(OverlapService service) { Service() = service; }
OverlapService GetOverlapService() { return Service(); }

// The paths united take the service's answer kept from an earlier uniting of the same paths,
// when there is one.
int GLYPH::RemoveOverlap(int32_t m, int32_t flags) {
  return ReplaceWalkedPaths(this, m, flags, [&](const std::vector<OverlapPath>& in, CONTOUR* made) {
    const bool evenOdd = (flags & kOverlapEvenOdd) != 0;
    if (const std::vector<OverlapPath>* kept = FindUnitedPaths(Service(), in, evenOdd)) {
      WritePaths(*kept, made);
      return 0;
    }
    std::vector<OverlapPath> united;
    const int32_t code = RunService(in, {OverlapJob::kUnite, evenOdd, nullptr}, &united);
    if (code == 0) KeepUnitedPaths(Service(), in, evenOdd, united);
    WritePaths(united, made);
    return code;
  });
}

int GLYPH::ExtractOverlaps(int32_t m, int32_t flags) {
  return ReplaceWalkedPaths(this, m, flags, [](const std::vector<OverlapPath>& in, CONTOUR* made) {
    std::vector<OverlapPath> inner;
    const int32_t code = RunService(in, {OverlapJob::kInnerBoundaries, false, nullptr}, &inner);
    WritePaths(inner, made);
    return code;
  });
}

int GLYPH::SplitOverlaps(int32_t m, int32_t flags) {
  return ReplaceWalkedPaths(this, m, flags, [&](const std::vector<OverlapPath>& in, CONTOUR* made) {
    std::vector<OverlapPath> united;
    std::vector<OverlapPath> inner;
    int32_t code = RunService(in, {OverlapJob::kUnite, false, nullptr}, &united);
    if (code == 0) code = RunService(in, {OverlapJob::kInnerBoundaries, false, nullptr}, &inner);
    WritePaths(united, made);
    CONTOUR dropped(masters);
    WritePaths(inner, &dropped);
    dropped.Reverse(nullptr);
    made->AppendNodes(&dropped, 0, dropped.nodeCount);
    return code;
  });
}

// A member of the outline, defined here beside the overlap service it needs.
void CONTOUR::SubtractOutline(const CONTOUR* cutter, int32_t m) {
  if (cutter == nullptr) return;
  const bool protect = ProtectMarked();
  auto walked = [&](const CONTOUR& c) {
    PathCollector collector;
    SortPaths(c, m, [&](int32_t first) { return !(protect && IsMarkedPath(c, first)); }, nullptr, &collector);
    return collector.paths;
  };
  const std::vector<OverlapPath> cutter_paths = walked(*cutter);
  std::vector<OverlapPath> left;
  // A failed subtraction is not reported; the outline then stays as it was.
  if (RunService(walked(*this), {OverlapJob::kSubtract, false, &cutter_paths}, &left) != 0) return;
  CONTOUR made(masters);
  WritePaths(left, &made);
  if (protect) {
    for (int32_t i = 0, last = 0; i < nodeCount; i = last + 1) {
      const int32_t first = GetContourStart(i);
      last = GetContourEnd(i);
      if (first < 0 || last < i) break;
      if (IsMarkedPath(*this, first)) made.AppendNodes(this, first, last - first + 1);
    }
  }
  Assign(&made);
  ComputeSmoothFlags(0);
}

void GLYPH::CutWithContour(int32_t i, int32_t m) {
  const int32_t first = GetContourStart(i);
  const int32_t last = GetContourEnd(i);
  if (first < 0 || last < first) return;
  if (hints != nullptr) hints->BeginOutlineEdit(this);
  CONTOUR cutter(masters);
  cutter.AppendNodes(this, first, last - first + 1);
  RemoveNodes(first, last - first + 1);
  SubtractOutline(&cutter, m);
  if (hints != nullptr) hints->EndOutlineEdit(this);
}

}  // namespace fontlib
