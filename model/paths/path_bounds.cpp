#include "model/paths/path_bounds.h"

#include <vector>

#include "model/paths/bezier.h"
#include "model/paths/comp_path.h"
#include "model/paths/cubic_path.h"
#include "model/paths/path_messages.h"
#include "runtime/collections/mlist.h"
#include "runtime/numeric/rect_ops.h"

namespace {

// The walk's box so far (its end points: those of lines and curves) and the curves met, whose
// turning points are added once the walk is over.
struct BoundsWalk {
  Rect box = kEmptyRect;
  std::vector<BezierSegment> curves;
};

Rect& BoxOf(PathWalkContext& c) {
  return static_cast<BoundsWalk*>(c.user)->box;
}

void BoxPoint(Fixed x, Fixed y, PathWalkContext& c) {
  RectExtendByPoint(BoxOf(c), x, y);
  c.current = {x, y};
}

void BoxMove(Fixed x, Fixed y, PathWalkContext& c) {
  BoxPoint(x, y, c);
  c.subpath_start = {x, y};
}

// The curve's ends now; its points where a coordinate turns once the walk is over.
void BoxCurve(Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3, PathWalkContext& c) {
  auto& walk = *static_cast<BoundsWalk*>(c.user);
  walk.curves.push_back({c.current, {x1, y1}, {x2, y2}, {x3, y3}});
  RectExtendByPoint(walk.box, c.current.x, c.current.y);
  RectExtendByPoint(walk.box, x3, y3);
  c.current = {x3, y3};
}

// Grows the box by each curve's own extent (BezierBounds): its ends, already in, and its points
// where a coordinate turns. The box is the union of them all, whatever their order, so a curve
// whose extent is known to lie within the box grown so far changes nothing and is not solved.
void AddCurveTurns(BoundsWalk& walk) {
  for (const BezierSegment& curve : walk.curves) {
    if (BezierBoundsWithin(curve, walk.box)) continue;
    Rect r;
    BezierBounds(curve, r, nullptr);
    RectExtendByPoint(walk.box, r.left, r.top);
    RectExtendByPoint(walk.box, r.right, r.bottom);
  }
}

void BoxClose(PathWalkContext& c) {
  if (c.current.x != c.subpath_start.x || c.current.y != c.subpath_start.y) {
    BoxPoint(c.subpath_start.x, c.subpath_start.y, c);
  }
}

// Whether on-curve point p lies further than q in the direction.
bool Beats(const FixedPoint& p, const FixedPoint& q, int direction) {
  switch (direction) {
    case kExtremeTop:
      return p.y > q.y || (p.y == q.y && p.x > q.x);
    case kExtremeLeft:
      return p.x < q.x || (p.x == q.x && p.y > q.y);
    case kExtremeBottom:
      return p.y < q.y || (p.y == q.y && p.x < q.x);
    case kExtremeRight:
      return p.x > q.x || (p.x == q.x && p.y < q.y);
    default:
      return false;
  }
}

bool Within(const Rect& r, Fixed limit) {
  return r.left >= -limit && r.right <= limit && r.top >= -limit && r.bottom <= limit;
}

// The box of every stored point of a cubic contour or of a composite of them, which holds all
// their walk draws; false for any other outline.
bool StoredPointsBox(ObjRef path, Rect& box) {
  if (path == kNullObject || ClassOf(path) != kClassCompPath) return CubicPathExtendByPoints(path, box);
  const ObjRef list = CompPathList(path);
  if (list == kNullObject) return false;
  const int32_t n = MListSize(list);
  for (int32_t i = 0; i < n; ++i) {
    const ObjRef member = MListAt(list, i);
    if (member != kNullObject && member != kListHole && !CubicPathExtendByPoints(member, box)) return false;
  }
  return true;
}

}  // namespace

bool PointsBoxWithin(const Rect& points, Fixed limit) {
  // A curve lies within the hull of its points; a unit of margin covers the rounding of its
  // measured extremes.
  return limit > kFixedOne && Within(points, limit - kFixedOne);
}

bool PathBoundsWithin(ObjRef path, Fixed limit, const Rect* stored_points) {
  if (limit > kFixedOne) {
    Rect points = stored_points != nullptr ? *stored_points : kEmptyRect;
    if ((stored_points != nullptr || StoredPointsBox(path, points)) && PointsBoxWithin(points, limit)) return true;
  }
  Rect box = kEmptyRect;
  PathGetBBox(path, box);
  return box.left > box.right || Within(box, limit);
}

void PathGetBBox(ObjRef path, Rect& out) {
  BoundsWalk walk;
  PathWalkContext c;
  PathWalkInit(path, c, nullptr);
  c.user = &walk;
  c.moveto = BoxMove;
  c.lineto = BoxPoint;
  c.curveto = BoxCurve;
  c.closepath = BoxClose;
  PathForAll(path, c);
  AddCurveTurns(walk);
  out = walk.box;
}

int32_t PathExtremeTriple(ObjRef path, int direction) {
  const int32_t n = PathCountTriples(path);
  if (n <= 0) return 0;
  PathTriple t;
  PathGetTriple(path, 0, t);
  int32_t best = 0;
  FixedPoint best_point{t.on.x, t.on.y};
  for (int32_t i = 1; i < n; ++i) {
    PathGetTriple(path, i, t);
    const FixedPoint p{t.on.x, t.on.y};
    if (Beats(p, best_point, direction)) {
      best = i;
      best_point = p;
    }
  }
  return best;
}
