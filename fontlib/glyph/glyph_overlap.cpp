#include "fontlib/glyph/glyph_overlap.h"

#include <cmath>

#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/library_options.h"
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

  void Begin() override {}
  void MoveTo(const POINT& p, int) override {
    paths.emplace_back();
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

}  // namespace

void SetOverlapService(OverlapService service) { Service() = service; }
OverlapService GetOverlapService() { return Service(); }

int GLYPH::RemoveOverlap(int32_t m, int32_t flags) {
  if (hints != nullptr) {
    hints->BeginOutlineEdit(this);
    hints->SpreadMaster(m);
  }
  const bool all = (flags & kOverlapAllPaths) != 0 || !HasSelection();
  const LIBRARY_OPTIONS* options = LibraryOptions();
  const bool protect = options != nullptr && options->protectMarkedPaths != 0;
  CONTOUR kept(masters);
  PathCollector collector;
  for (int32_t i = 0, last = 0; i < nodeCount; i = last + 1) {
    const int32_t first = GetContourStart(i);
    last = GetContourEnd(i);
    if (first < 0 || last < i) break;
    const NODE* move = GetNode(first);
    const bool marked = move != nullptr && (move->Flags() & kNodeMark) != 0;
    CONTOUR* target = (!all && !ContourHasSelection(first)) || (protect && marked) ? &kept : nullptr;
    if (target != nullptr) {
      kept.AppendNodes(this, first, last - first + 1);
      continue;
    }
    CONTOUR scratch(masters);
    scratch.AppendNodes(this, first, last - first + 1);
    scratch.Iterate(&collector, m, 0, 0);
  }
  int32_t code = 0;
  std::vector<OverlapPath> result;
  if (!collector.paths.empty()) {
    code = Service() != nullptr ? Service()(collector.paths, (flags & kOverlapEvenOdd) != 0, &result)
                                : kOverlapNoService;
  }
  // A failed removal leaves the glyph as it was: the engine answers nothing then, and the
  // processed paths would otherwise be lost.
  if (code == 0) {
    CONTOUR made(masters);
    WritePaths(result, &made);
    kept.AppendNodes(&made, 0, made.nodeCount);
    CONTOUR::Assign(&kept);
  }
  FinishEdit(m, nullptr);
  if (hints != nullptr) hints->EndOutlineEdit(this);
  return code;
}

}  // namespace fontlib
