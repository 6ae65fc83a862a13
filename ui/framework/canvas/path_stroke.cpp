/*
 * Draws a path's stroke with GDI shapes on the focused canvas and tests points against strokes.
 * MPathStroke maps a copy of the path if a transform is given, derives a pixel pen from the
 * current matrix, then takes one of three ways: dashes, thin polylines or a solid ribbon. Ribbon
 * receives moves, lines, curves and closes in path order and keeps the corners and directions of
 * its first and previous segments, so that a new segment can be joined to the last one. Caps
 * appear only when a move or EndSubpath ends an open subpath.
 */
#include "ui/framework/canvas/path_stroke.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "postscript/graphics/graphics_state.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/xform.h"
#include "ui/framework/canvas/canvas.h"
#include "ui/framework/canvas/screen_path.h"
#include "winapi/gdi.h"

namespace ui::framework {
namespace {

// With both components at most 16000, the sum of their squares is at most 512,000,000, which fits
// in 32 bits.
constexpr int32_t kDirectionLimit = 16000;
constexpr size_t kMaxDashes = 11;

struct Dir {
  int32_t x = 0, y = 0;
  friend bool operator==(const Dir&, const Dir&) = default;
};

// A 16.16 delta halved until neither component exceeds the limit.
Dir Limit(int64_t dx, int64_t dy) {
  // Both components are halved together, so the direction survives apart from truncation toward
  // zero: a horizontal delta of 100000 becomes 50000, 25000 and then 12500. A delta already within
  // the limit is kept exactly.
  while (std::llabs(dx) > kDirectionLimit || std::llabs(dy) > kDirectionLimit) {
    dx /= 2;
    dy /= 2;
  }
  return Dir{int32_t(dx), int32_t(dy)};
}
int32_t Length(Dir d) { return IntHypot(d.x, d.y); }
POINT Round(FixedPoint p) { return POINT{FixedRound(p.x), FixedRound(p.y)}; }
POINT Plus(POINT a, POINT b) { return POINT{a.x + b.x, a.y + b.y}; }
bool Same(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

// The pen in device pixels. For a square pen, `area` is the squared length Offset aims at and
// `half` the error it tolerates. `miterSquared` is the greatest squared distance from a vertex to
// a miter tip and matters only for join 0.
struct Pen {
  int w = 1, h = 1, half = 0;
  int32_t area = 1;
  int64_t miterSquared = 1;
  int16_t cap = 0, join = 0;
  Fixed width = kFixedOne;  // the user line width, for the offsets of pens that are not square
};

// The ribbon of a thick stroke: segment bodies, joins and caps.
class Ribbon {
 public:
  Ribbon(HDC dc, const Pen& pen) : dc_(dc), pen_(pen) {}

  // Ending the old subpath first is what draws its caps, so this has to happen before the start
  // and current points are overwritten.
  void Move(Fixed x, Fixed y) {
    EndSubpath();
    point_ = subStartPoint_ = {x, y};
    cur_ = end_ = subStart_ = Round(point_);
    segments_ = 0;
  }

  void Line(Fixed x, Fixed y) {
    end_ = Round({x, y});
    // The direction comes from the exact points rather than the rounded pixels, so a short segment
    // keeps its true slope.
    startDir_ = endDir_ = Limit(int64_t(x) - point_.x, int64_t(y) - point_.y);
    startLen_ = endLen_ = Length(startDir_);
    Body();
    AfterSegment({x, y});
  }

  // Flattens the curve and paints one quadrilateral per chord. Neighbouring quadrilaterals share
  // the two corners computed at the point between them, so no gap opens along the bend. The start
  // and end directions are kept apart because the joins before and after the curve need different
  // ones.
  void Curve(Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3) {
    end_ = Round({x3, y3});
    FixedPoint pts[kFlattenMaxPoints];
    const int n = FlattenBezierFixed(pts, point_.x, point_.y, x1, y1, x2, y2, x3, y3);
    const FixedPoint before = n <= 2 ? point_ : pts[n - 2];
    endDir_ = Limit(int64_t(x3) - before.x, int64_t(y3) - before.y);
    startDir_ = Limit(int64_t(pts[0].x) - point_.x, int64_t(pts[0].y) - point_.y);
    startLen_ = Length(startDir_);
    endLen_ = Length(endDir_);
    Offset(cur_, startDir_, startLen_, a_, b_);
    POINT pa = a_, pb = b_;
    FixedPoint from = point_;
    for (int i = 0; i < n; ++i) {
      Dir d;
      if (i + 1 < n) {
        const Dir here = Limit(int64_t(pts[i].x) - from.x, int64_t(pts[i].y) - from.y);
        const Dir next = Limit(int64_t(pts[i + 1].x) - pts[i].x, int64_t(pts[i + 1].y) - pts[i].y);
        // The two brought to the same scale, then averaged.
        const int32_t lh = std::max(Length(here), 1), ln = std::max(Length(next), 1);
        // Each vector is multiplied by the other's length so that both weigh the same. For (100,
        // 0) and (0, 50) this gives (5000, 0) + (0, 5000) = (5000, 5000), the bisector; a plain
        // sum would lean toward the longer chord.
        d = Limit(int64_t(here.x) * ln + int64_t(next.x) * lh, int64_t(here.y) * ln + int64_t(next.y) * lh);
      } else {
        d = endDir_;
      }
      Offset(Round(pts[i]), d, Length(d), c_, d_);
      const POINT quad[] = {pa, c_, d_, pb};
      Polygon(dc_, quad, 4);
      pa = c_;
      pb = d_;
      from = pts[i];
    }
    AfterSegment({x3, y3});
  }

  // Draws the closing line only if the current pixel is not yet the start. Setting the segment
  // count to zero afterwards keeps EndSubpath from putting caps on a closed outline. A following
  // line without a move continues from the start point.
  void Close() {
    if (segments_ == 0) return;
    if (!Same(cur_, subStart_)) Line(subStartPoint_.x, subStartPoint_.y);
    // The last segment joined to the first at the start.
    Join(subStart_, prevC_, prevD_, prevDir_, prevLen_, firstA_, firstB_, Dir{-firstDir_.x, -firstDir_.y});
    segments_ = 0;
    cur_ = subStart_;
    point_ = subStartPoint_;
  }

  // Both caps need a direction pointing away from the stroke: the last segment's own direction at
  // the end, and the reversed first direction at the start.
  void EndSubpath() {
    if (segments_ == 0) return;
    Cap(cur_, prevC_, prevD_, prevDir_, prevLen_);
    Cap(subStart_, firstA_, firstB_, firstDir_, firstLen_);
    segments_ = 0;
  }

  bool DrewSegments() const { return segments_ > 0; }

  // The current subpath's first segment, kept so that a later subpath of the same outline
  // can be joined to it (a closed dashed path whose dash is on where it ends).
  struct FirstSegment {
    POINT at{}, a{}, b{};
    Dir dir;
    int32_t len = 0;
  };
  FirstSegment First() const { return {subStart_, firstA_, firstB_, firstDir_, firstLen_}; }
  // Nothing is joined unless the current end falls on the same pixel as the saved start. The
  // segment count is left alone, so the next move still caps this subpath.
  void JoinTo(const FirstSegment& first) {
    if (segments_ == 0 || !Same(cur_, first.at)) return;
    Join(first.at, prevC_, prevD_, prevDir_, prevLen_, first.a, first.b, Dir{-first.dir.x, -first.dir.y});
  }

 private:
  // The corners beside a pixel for a direction: A on one side, B = A − (ox, −oy) on the other.
  void Offset(POINT at, Dir d, int32_t len, POINT& a, POINT& b) const {
    // A zero length would divide by zero, and a zero direction has no perpendicular; such a
    // segment is treated as pointing right.
    if (len == 0) len = 1;
    if (d.x == 0 && d.y == 0) d = Dir{1, 0};
    int32_t ox, oy;
    if (pen_.w == pen_.h) {
      // (ox, oy) spans the pen across the direction, and rounding can make it too long or too
      // short. For a 5-pixel pen at 45 degrees both components round from 3.54 to 4; 16 + 16 − 25
      // = 7 exceeds the tolerance of 2, so one drops to 3, and 16 + 9 = 25 fits exactly.
      ox = MulDivRound(pen_.w, d.y, len);
      oy = MulDivRound(pen_.h, d.x, len);
      const int32_t err = ox * ox + oy * oy - pen_.area;
      int32_t& smaller = std::abs(ox) < std::abs(oy) ? ox : oy;
      if (err < -pen_.half) smaller += smaller < 0 ? -1 : 1;
      else if (err > pen_.half && smaller != 0) smaller += smaller < 0 ? 1 : -1;
      if (ox == 0 && oy == 0) ox = 1;
    } else {
      // With unequal pen sides the perpendicular in device space is not the perpendicular in user
      // space. The direction is therefore taken back through the inverse matrix, turned and scaled
      // to the line width there, and mapped forward again. The shift by 4 only adds precision,
      // since the division by n cancels it.
      FixedPoint u{};
      graphics::GITransformDistance(d.x << 4, d.y << 4, u);
      int32_t n = FixedLength(u.x, u.y);
      if (n == 0) n = 1;
      FixedPoint p{};
      graphics::GTransformDistance(-FixedMulDiv(pen_.width, u.y, n), FixedMulDiv(pen_.width, u.x, n), p);
      ox = FixedRound(p.x);
      oy = -FixedRound(p.y);
    }
    // Shifting −1 right gives −1 rather than 0, which would move A a whole pixel for a one-pixel
    // offset, so that value is handled on its own.
    const int32_t hx = ox == -1 ? 0 : ox >> 1, hy = oy == -1 ? 0 : oy >> 1;
    a = POINT{at.x + hx, at.y - hy};
    b = POINT{a.x - ox, a.y + oy};
  }

  void Body() {
    // A segment that starts and ends on one pixel is lengthened by a pixel along its main
    // direction so that it still has a body. The next segment then starts from the moved pixel,
    // while the exact point stays where the path put it.
    if (Same(cur_, end_)) {
      if (std::abs(startDir_.x) >= std::abs(startDir_.y)) end_.x += startDir_.x < 0 ? -1 : 1;
      else end_.y += startDir_.y < 0 ? -1 : 1;
    }
    // Vertical and horizontal segments are plain rectangles. Their corners follow the side rule of
    // Offset (A is on the right going down and on top going right), because Join pairs the C and D
    // of one segment with the A and B of the next.
    if (end_.x == cur_.x) {
      const int left = cur_.x - (pen_.w >> 1), right = left + pen_.w;
      Rectangle(dc_, left, std::min(cur_.y, end_.y), right, std::max(cur_.y, end_.y));
      const bool down = end_.y > cur_.y;
      a_ = POINT{down ? right : left, cur_.y};
      b_ = POINT{down ? left : right, cur_.y};
      c_ = POINT{a_.x, end_.y};
      d_ = POINT{b_.x, end_.y};
    } else if (end_.y == cur_.y) {
      const int top = cur_.y - (pen_.h >> 1), bottom = top + pen_.h;
      Rectangle(dc_, std::min(cur_.x, end_.x), top, std::max(cur_.x, end_.x), bottom);
      const bool right = end_.x > cur_.x;
      a_ = POINT{cur_.x, right ? top : bottom};
      b_ = POINT{cur_.x, right ? bottom : top};
      c_ = POINT{end_.x, a_.y};
      d_ = POINT{end_.x, b_.y};
    } else {
      Offset(cur_, startDir_, startLen_, a_, b_);
      Offset(end_, endDir_, endLen_, c_, d_);
      const POINT quad[] = {a_, b_, d_, c_};
      Polygon(dc_, quad, 4);
    }
  }

  // The join must come before the prev fields and cur_ are replaced: it connects the old end
  // corners with the new start corners at the vertex between them. The first segment's corners are
  // saved for the start cap or the closing join.
  void AfterSegment(FixedPoint to) {
    ++segments_;
    if (segments_ > 1) Join(cur_, prevC_, prevD_, prevDir_, prevLen_, a_, b_, startDir_);
    point_ = to;
    if (segments_ == 1) {
      firstA_ = a_;
      firstB_ = b_;
      firstDir_ = Dir{-startDir_.x, -startDir_.y};
      firstLen_ = startLen_;
      subStart_ = cur_;
    }
    prevC_ = c_;
    prevD_ = d_;
    prevDir_ = endDir_;
    prevLen_ = endLen_;
    cur_ = end_;
  }

  // Dashed strokes bring pens of 1 to 3 pixels here too; for those, round joins and round caps
  // draw nothing.
  bool Wide() const { return pen_.w >= 4 || pen_.h >= 4; }

  void Ellipse(POINT at) const {
    const int left = at.x - (pen_.w >> 1), top = at.y - (pen_.h >> 1);
    ::Ellipse(dc_, left, top, left + pen_.w, top + pen_.h);
  }

  // Fills the wedge between two segments at their common vertex. Segments with the same direction
  // leave no wedge, and a zero direction or length gives no turn to work with.
  void Join(POINT vertex, POINT pc, POINT pd, Dir prev, int32_t prevLen, POINT a, POINT b, Dir next) const {
    if (next == prev || (next.x == 0 && next.y == 0) || prevLen == 0) return;
    if (pen_.join == 1) {
      if (Wide()) Ellipse(vertex);
      return;
    }
    // The sign of this cross product tells which side is the outside of the turn. Going right (1,
    // 0) and then down (0, 1) gives a positive value, so the outside is the C and A side, the
    // upper one. Zero means parallel directions, typically a reversal, and a side is then picked
    // from the components.
    int32_t t = MulDivRound(next.y, prev.x, prevLen) - MulDivRound(next.x, prev.y, prevLen);
    if (t == 0) t = (prev.y < next.y || next.x < prev.x) ? -1 : 1;
    const POINT p = t <= 0 ? pd : pc, r = t <= 0 ? b : a, q = t <= 0 ? pc : pd, s = t <= 0 ? a : b;
    POINT m{};
    // The miter tip is added only if the outer corners are more than a pixel apart, their edges
    // meet, and the meeting point lies within the miter limit. Otherwise the bevel below is the
    // whole join.
    if (pen_.join == 0 && (std::abs(p.x - r.x) > 1 || std::abs(p.y - r.y) > 1) &&
        LineIntersect(p, POINT{prev.x, prev.y}, r, POINT{next.x, next.y}, m)) {
      const int64_t ex = m.x - vertex.x, ey = m.y - vertex.y;
      if (ex * ex + ey * ey <= pen_.miterSquared) {
        const POINT tip[] = {p, r, m, p};
        Polygon(dc_, tip, 4);
      }
    }
    const POINT bevel[] = {p, r, q, s};
    Polygon(dc_, bevel, 4);
  }

  void Cap(POINT at, POINT c1, POINT c2, Dir d, int32_t len) const {
    if (pen_.cap == 1) {
      if (Wide()) Ellipse(at);
    } else if (pen_.cap == 2) {
      // Half the pen in the direction of the cap: a 10-pixel pen ending rightward extends by (5,
      // 0). Cap 0 draws nothing, so the stroke stops flush with the body.
      const POINT e = len == 0 ? POINT{0, 0}
                               : POINT{MulDivRound(pen_.w, d.x, len) >> 1, MulDivRound(pen_.h, d.y, len) >> 1};
      const POINT square[] = {c1, Plus(c1, e), Plus(c2, e), c2};
      Polygon(dc_, square, 4);
    }
  }

  HDC dc_;
  Pen pen_;
  FixedPoint point_{0, 0}, subStartPoint_{0, 0};
  POINT cur_{0, 0}, end_{0, 0}, subStart_{0, 0};
  POINT a_{}, b_{}, c_{}, d_{}, prevC_{}, prevD_{}, firstA_{}, firstB_{};
  Dir startDir_, endDir_, prevDir_, firstDir_;
  int32_t startLen_ = 0, endLen_ = 0, prevLen_ = 0, firstLen_ = 0;
  int segments_ = 0;
};

void WalkInto(ObjRef path, Ribbon& ribbon) {
  PathVisitor v;
  v.move = [&](Fixed x, Fixed y) { ribbon.Move(x, y); };
  v.line = [&](Fixed x, Fixed y) { ribbon.Line(x, y); };
  v.curve = [&](Fixed a, Fixed b, Fixed c, Fixed d, Fixed e, Fixed f) { ribbon.Curve(a, b, c, d, e, f); };
  v.close = [&] { ribbon.Close(); };
  MPathForAll(path, nullptr, v);
  // No move follows the last subpath, so its caps have to be asked for here.
  ribbon.EndSubpath();
}

// Polylines with a pen of the pen size, each point moved by minus half the pen.
void ThinStroke(HDC dc, const Pen& pen, ObjRef path) {
  // Selecting a stock pen returns the pen that was selected, which is how the current pen is
  // obtained. Its description is copied with the new width, so style and colour carry over.
  HPEN current = HPEN(SelectObject(dc, GetStockObject(NULL_PEN)));
  LOGPEN description{};
  GetObjectW(current, sizeof description, &description);
  HPEN made = nullptr;
  if (description.lopnWidth.x != pen.w) {
    description.lopnWidth = POINT{pen.w, pen.h};
    made = CreatePenIndirect(&description);
  }
  // If no pen was made, because the width already matched or creation failed, the current one goes
  // back in and draws the lines.
  SelectObject(dc, made ? made : current);
  const POINT shift{-(pen.w >> 1), -(pen.h >> 1)};
  std::vector<POINT> points;
  POINT start{}, last{};
  bool lined = false;
  const auto add = [&](POINT p) {
    points.push_back(Plus(p, shift));
    last = p;
  };
  const auto draw = [&] {
    // A polyline needs two points, so a lone move leaves no mark.
    if (points.size() > 1) Polyline(dc, points.data(), int(points.size()));
    points.clear();
  };
  FixedPoint point{0, 0};
  PathVisitor v;
  v.move = [&](Fixed x, Fixed y) {
    draw();
    point = {x, y};
    start = Round(point);
    add(start);
    lined = false;
  };
  v.line = [&](Fixed x, Fixed y) {
    const POINT p = Round({x, y});
    // Repeated pixels are dropped, except on the first line after a move: that one is added even
    // if it ends on the start pixel, so a zero-length line still gives two points.
    if (!lined || !Same(p, last)) add(p);
    if (points.empty()) add(p);
    lined = true;
    point = {x, y};
  };
  v.curve = [&](Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3) {
    FixedPoint pts[kFlattenMaxPoints];
    const int n = FlattenBezierFixed(pts, point.x, point.y, x1, y1, x2, y2, x3, y3);
    for (int i = 0; i < n; ++i) add(Round(pts[i]));
    point = {x3, y3};
  };
  v.close = [&] {
    if (!Same(last, start)) add(start);
  };
  // If the walk fails, the cleanup puts the old pen back and deletes the made one; after a normal
  // walk the lines below do the same. The old pen is reselected first because GDI does not delete
  // a selected pen properly.
  WithCleanupOnFailure([&] { MPathForAll(path, nullptr, v); },
                       [&] {
                         SelectObject(dc, current);
                         if (made) DeleteObject(made);
                       });
  // The last subpath is still pending, since polylines are otherwise drawn only by a move.
  draw();
  SelectObject(dc, current);
  if (made) DeleteObject(made);
}

// The path flattened into subpaths of exact points.
struct Subpath {
  // `points` starts with the subpath's first point, so it is not empty; DashedStroke relies on
  // this when it reads the first and last point. Closing repeats the first point at the end unless
  // the outline is already there.
  std::vector<FixedPoint> points;
  bool closed = false;
};
std::vector<Subpath> Flatten(ObjRef path) {
  std::vector<Subpath> out;
  FixedPoint point{0, 0};
  const auto current = [&]() -> Subpath& {
    // A path that begins without a move gets a subpath starting at the current point, initially
    // the origin.
    if (out.empty()) out.push_back(Subpath{{point}, false});
    return out.back();
  };
  PathVisitor v;
  v.move = [&](Fixed x, Fixed y) {
    point = {x, y};
    out.push_back(Subpath{{point}, false});
  };
  v.line = [&](Fixed x, Fixed y) {
    current().points.push_back({x, y});
    point = {x, y};
  };
  v.curve = [&](Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3) {
    FixedPoint pts[kFlattenMaxPoints];
    const int n = FlattenBezierFixed(pts, point.x, point.y, x1, y1, x2, y2, x3, y3);
    Subpath& s = current();
    s.points.insert(s.points.end(), pts, pts + n);
    point = {x3, y3};
  };
  v.close = [&] {
    Subpath& s = current();
    if (!(s.points.back() == s.points.front())) s.points.push_back(s.points.front());
    s.closed = true;
    point = s.points.front();
  };
  MPathForAll(path, nullptr, v);
  return out;
}

// Dash lengths are measured as horizontal user distances under the current matrix, and entries
// past kMaxDashes are ignored. The positive floor on each length makes the splitting loop of
// DashedStroke advance.
std::vector<Fixed> DashLengths() {
  std::vector<Fixed> lengths;
  const auto& dash = graphics::GCurrent().dash;
  if (!dash) return lengths;
  for (size_t i = 0; i < dash->lengths.size() && i < kMaxDashes; ++i) {
    FixedPoint v{};
    graphics::GTransformDistance(dash->lengths[i], 0, v);
    Fixed len = FixedLength(v.x, v.y);
    if (len == 0) len = 1;
    lengths.push_back(std::max(len, kFixedHalf));
  }
  return lengths;
}

// Walks each outline, drawing lines while the dash is on and moving while it is off; every outline
// restarts with the first length, on. With lengths 4 and 2, a 9-pixel segment is drawn from 0 to
// 4, skipped to 6 and drawn to 9, and the 1 pixel left of that dash carries over into the next
// segment.
void DashedStroke(Ribbon& ribbon, ObjRef path) {
  const std::vector<Fixed> lengths = DashLengths();
  if (lengths.empty()) return;
  for (const Subpath& s : Flatten(path)) {
    size_t i = 0;
    bool on = true;
    int64_t remaining = lengths[0];
    ribbon.Move(s.points[0].x, s.points[0].y);
    std::optional<Ribbon::FirstSegment> first;
    const auto go = [&](FixedPoint p) {
      if (on) ribbon.Line(p.x, p.y);
      else ribbon.Move(p.x, p.y);
      // The first dash is saved at once, because the next move makes the ribbon forget it.
      if (!first && ribbon.DrewSegments()) first = ribbon.First();
    };
    for (size_t k = 1; k < s.points.size(); ++k) {
      FixedPoint from = s.points[k - 1];
      const FixedPoint to = s.points[k];
      for (;;) {
        const int64_t dx = int64_t(to.x) - from.x, dy = int64_t(to.y) - from.y;
        const int64_t length = FixedLength(int32_t(dx), int32_t(dy));
        if (remaining >= length) {
          go(to);
          remaining -= length;
          break;
        }
        const FixedPoint split{Fixed(from.x + dx * remaining / std::max<int64_t>(length, 1)),
                               Fixed(from.y + dy * remaining / std::max<int64_t>(length, 1))};
        go(split);
        from = split;
        // The index and the on flag advance separately, so with an odd number of lengths the
        // pattern is inverted on each second round: a single length 3 gives 3 on, 3 off.
        i = (i + 1) % lengths.size();
        on = !on;
        remaining = lengths[i];
      }
    }
    // A closed outline whose dash is on where it ends joins its end to its first dash.
    if (s.closed && on && first) ribbon.JoinTo(*first);
    // This move caps the last dash; nothing else ends the ribbon's subpath.
    ribbon.Move(s.points.back().x, s.points.back().y);
  }
}

// A stroke given a transform maps a copy, never the path itself.
ObjRef MappedCopy(ObjRef path, const XformRecord* transform) {
  // A null result tells the caller to walk the original path. A copy belongs to the caller, which
  // releases it with SendFree.
  if (!transform || !path) return kNullObject;
  const ObjRef copy = ObjRef(Send(path, kMsgClone));
  MPathTransform(copy, *transform);
  return copy;
}

// Combines the images of a horizontal and a vertical user vector into the pen's extent along each
// device axis. A width of 2 under a scale of 3 by 1 gives (6, 0) and (0, 2), hence a 6 × 2 pen.
FixedPoint PenSizeFixed(Fixed width) {
  FixedPoint vx{}, vy{};
  graphics::GTransformDistance(width, 0, vx);
  graphics::GTransformDistance(0, width, vy);
  return FixedPoint{std::max(FixedLength(vx.x, vy.x), kFixedOne), std::max(FixedLength(vx.y, vy.y), kFixedOne)};
}

// Whether the segment a–b meets the box [left, right) × [top, bottom) of pixels.
bool SegmentMeetsBox(FixedPoint a, FixedPoint b, double left, double top, double right, double bottom) {
  // Narrows the parameter range of the segment against each box edge in turn, and misses once the
  // range is empty. From (0, 5) to (10, 5) with a box from 4 to 6 on both axes, the range shrinks
  // to 0.4–0.6, a hit.
  double t0 = 0, t1 = 1;
  const double x0 = a.x / 65536.0, y0 = a.y / 65536.0, dx = (b.x - a.x) / 65536.0, dy = (b.y - a.y) / 65536.0;
  const double p[] = {-dx, dx, -dy, dy}, q[] = {x0 - left, right - x0, y0 - top, bottom - y0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      // The segment runs parallel to this edge and lies outside it, so no parameter value can
      // bring it in.
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  return true;
}

// Measures to the endless line through a and b, not to the segment; MPathInStroke limits it to the
// segment's surroundings with the box test. Coinciding points give the distance to that point.
double DistanceToLine(FixedPoint a, FixedPoint b, double px, double py) {
  const double ax = a.x / 65536.0, ay = a.y / 65536.0, bx = b.x / 65536.0, by = b.y / 65536.0;
  const double dx = bx - ax, dy = by - ay, len = std::hypot(dx, dy);
  if (len == 0) return std::hypot(px - ax, py - ay);
  return std::abs((px - ax) * dy - (py - ay) * dx) / len;
}

intptr_t StrokeMethod(uint32_t self, MessageArgs a) {
  MPathStroke(self, a.Int(0), a.Int(1), a.Ptr<const XformRecord>(2));
  return 0;
}
intptr_t InStrokeMethod(uint32_t self, MessageArgs a) {
  return MPathInStroke(self, a.Int(0), a.Int(1), a.Ptr<const XformRecord>(2));
}

}  // namespace

bool LineIntersect(POINT p, POINT d1, POINT r, POINT d2, POINT& out) {
  const double det = double(d1.x) * d2.y - double(d1.y) * d2.x;
  if (det == 0) return false;
  // Solves p + t·d1 = r + s·d2 for t. From (0, 0) along (1, 0), and from (5, −5) along (0, 1), t
  // is 5 and the lines meet at (5, 0). Halves round away from zero.
  const double t = ((double(r.x) - p.x) * d2.y - (double(r.y) - p.y) * d2.x) / det;
  const auto round = [](double v) { return LONG(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); };
  out = POINT{round(p.x + t * d1.x), round(p.y + t * d1.y)};
  return true;
}

SIZE StrokePenSize(Fixed width, Fixed strokeScale) {
  if (strokeScale <= 0x4000) return SIZE{1, 1};
  const FixedPoint size = PenSizeFixed(width);
  return SIZE{std::max<LONG>(FixedRound(size.x), 1), std::max<LONG>(FixedRound(size.y), 1)};
}

void MPathStroke(ObjRef path, Fixed width, Fixed strokeScale, const XformRecord* transform) {
  const auto canvas = std::dynamic_pointer_cast<Canvas>(graphics::GGetCanvas());
  HDC dc = canvas ? canvas->Dc() : nullptr;
  if (!dc || !path) return;
  graphics::GSync(true);
  const ObjRef copy = MappedCopy(path, transform);
  const ObjRef walked = copy ? copy : path;
  const graphics::GraphicsState& s = graphics::GCurrent();
  const SIZE size = StrokePenSize(width, strokeScale);
  Pen pen;
  pen.w = size.cx;
  pen.h = size.cy;
  pen.half = pen.w >> 1;
  pen.area = int32_t(int16_t(pen.w * pen.h));
  pen.cap = s.lineCap;
  pen.join = s.lineJoin;
  pen.width = width;
  if (pen.join == 0) {
    // Half the larger pen side times the miter limit: 10 pixels and a limit of 4.0 allow a tip up
    // to 20 pixels from the vertex, stored as 400 so that Join needs no square root.
    const int64_t extent = (FixedMultiply(std::max(pen.w, pen.h) << 16, s.miterLimit) / 2) >> 16;
    pen.miterSquared = extent * extent;
  }
  // The canvas pen has to be selected before the walk, since ThinStroke derives its own pen from
  // whichever is selected.
  HGDIOBJ oldPen = SelectObject(dc, canvas->Pen());
  HGDIOBJ oldBrush = SelectObject(dc, canvas->Brush());
  WithCleanupOnFailure(
      [&] {
        Ribbon ribbon(dc, pen);
        // Dashes are tested first, so a dashed stroke goes through the ribbon even with a pen of 3
        // pixels or less.
        if (s.dash) DashedStroke(ribbon, walked);
        else if (pen.w <= 3 && pen.h <= 3) ThinStroke(dc, pen, walked);
        else WalkInto(walked, ribbon);
      },
      [&] {
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        if (copy) SendFree(copy);
      });
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  if (copy) SendFree(copy);
}

// Takes the line width from the current graphics state and needs no canvas. Dashes are not
// considered, so a point in a gap counts as a hit, and an open subpath gets no closing edge.
bool MPathInStroke(ObjRef path, Fixed x, Fixed y, const XformRecord* transform) {
  const ObjRef copy = MappedCopy(path, transform);
  const ObjRef walked = copy ? copy : path;
  const FixedPoint size = PenSizeFixed(graphics::GCurrent().lineWidth);
  // Half the pen rounded up by half a pixel, plus 2 pixels of slack: a 4-pixel pen gives 2.5 + 2 =
  // 4.5 pixels on either side.
  const Fixed hx = ((size.x + kFixedOne) >> 1) + 2 * kFixedOne, hy = ((size.y + kFixedOne) >> 1) + 2 * kFixedOne;
  const double tolerance = std::min(hx, hy) / 65536.0;
  const double left = FixedRound(x - hx), right = FixedRound(x + hx), top = FixedRound(y - hy),
               bottom = FixedRound(y + hy);
  const double px = x / 65536.0, py = y / 65536.0;
  bool hit = false;
  for (const Subpath& s : Flatten(walked)) {
    for (size_t k = 1; k < s.points.size() && !hit; ++k) {
      const FixedPoint a = s.points[k - 1], b = s.points[k];
      if (SegmentMeetsBox(a, b, left, top, right, bottom) && DistanceToLine(a, b, px, py) <= tolerance) hit = true;
    }
  }
  if (copy) SendFree(copy);
  return hit;
}

void InstallPathStrokeMethods() {
  DefineMethod(kClassMPath, kMsgMPathStroke, StrokeMethod);
  DefineMethod(kClassMPath, kMsgMPathInStroke, InStrokeMethod);
}

}  // namespace ui::framework
