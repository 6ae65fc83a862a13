/*
 * Draws a path's point markers, handles, labels, rings and component frames, previews a marquee
 * selection, finds the segment near a point and emits one segment into the graphics path.
 * DrawPathMarks and PathMarqueePreview walk the triples with a callback and a small record passed
 * as a void pointer, and both callbacks draw through DrawTriple. A second walk then frames the
 * selected components. The area drawn comes back through a rectangle that first grows by bare
 * points and is outset by the handle size afterwards. PathSegmentHit shares its tolerance with the
 * nearest-point routines through the tools context, so it sets that limit before walking.
 */
#include "app/tools/point_marks.h"

#include <cstdio>
#include <cstdlib>

#include "app/tools/drawing_helpers.h"
#include "ui/framework/canvas/drawing_helpers.h"
#include "app/tools/marker_pictures.h"
#include "app/tools/segment_geometry.h"
#include "app/tools/selection_queries.h"
#include "app/tools/tool_framework.h"
#include "app/tools/tools_context.h"
#include "model/paths/cubic_path.h"
#include "model/paths/path_bounds.h"
#include "model/paths/path_messages.h"
#include "model/paths/point_types.h"
#include "postscript/graphics/path_painting.h"
#include "runtime/core/preferences.h"
#include "runtime/numeric/em_units.h"
#include "runtime/numeric/rect_ops.h"
#include "runtime/numeric/xform.h"

namespace {

constexpr int kMarkerCornerSel = 0, kMarkerConnectorSel = 1, kMarkerCurveSel = 2, kMarkerCorner = 3;
constexpr int kMarkerConnector = 4, kMarkerCurve = 5, kMarkerBCP = 6, kMarkerCenter = 7, kMarkerAutoBCP = 9;
constexpr int kMarkerCurveSmall = 23, kMarkerConnectorSmall = 24;

uint32_t DisplayBits() { return static_cast<uint32_t>(GetPref(kPrefPointDisplay)); }

// An inverted rectangle is ignored so that it cannot distort the union, while one of zero width or
// height still counts. Both inputs are copied first because the result is written over one of
// them.
void Grow(Rect* out, const Rect& r) {
  if (out == nullptr || r.right < r.left || r.bottom < r.top) return;
  Rect a = *out, b = r;
  RectUnion(a, b, *out);
}
void GrowByPoint(Rect* out, Fixed x, Fixed y) {
  if (out != nullptr) RectExtendByPoint(*out, x, y);
}

void DrawLabel(PointRole role, int32_t number, const PathPoint& p, bool name, bool coords, Rect* out) {
  Grow(out, DrawPointLabel(PointLabelText(role, number, {p.x, p.y}, name, coords), p.x, p.y));
}

// A grey ring around the point (a dotted square, a circle, two circles); answers its area.
Rect Ring(int style, const PathPoint& p) {
  Rect area = kEmptyRect;
  ui::framework::DrawPointMarker(p.x, p.y, style, &area);
  return area;
}

struct MarksWalk {
  bool border = false;
  uint32_t display = 0;
  Rect* out = nullptr;
  bool open = false;
};

// r.index is the position within r.path and decides the end rings, while r.counter numbers the
// labels and picks the first point. An open path of one triple has index 0 equal to its last index
// and still gets a single end ring.
bool DrawTripleMarks(TripleWalkRecord& r, void* data) {
  auto& w = *static_cast<MarksWalk*>(data);
  const PathPoint& p = r.triple.on;
  DrawTriple(r.triple, r.counter, w.border, w.out);
  if ((w.display & kShowOpenEndRings) && !PathIsClosed(r.path)) {
    const int32_t last = PathCountTriples(r.path) - 1;
    if (r.index == 0 || r.index == last) Grow(w.out, Ring(1, p));
  }
  if (w.display & kShowCoincidentRings) {
    ToolsContext& c = ToolsState();
    FixedPoint stored{0, 0};
    if (r.path_again == c.ring_path && r.index != c.ring_index) {
      // The limit is a tenth of the font units ratio and is tested on each axis separately. The
      // differences are taken in 64 bits, so coordinates far apart cannot overflow.
      const Fixed d = GetFontUnitsRatio() / 10;
      if (std::abs(int64_t{p.x} - c.ring_point.x) < d && std::abs(int64_t{p.y} - c.ring_point.y) < d) {
        Grow(w.out, Ring(2, p));
      }
      stored = {p.x, p.y};
    }
    c.ring_path = r.path_again;
    c.ring_index = r.index;
    c.ring_point = stored;
  }
  if ((w.display & kShowFirstPoint) && r.counter == 0) Grow(w.out, Ring(0, p));
  return false;
}

struct MarqueeWalk {
  const Rect* marquee;
  bool toggle;
  bool border;
  Rect* out;
};

// With toggle, a point inside flips and one outside keeps its state. Without it, the result is
// simply whether the point is inside, so an earlier selection outside is lost.
bool SelectedUnderMarquee(bool selected, bool inside, bool toggle) {
  if (inside) return toggle ? !selected : true;
  return toggle ? selected : false;
}

bool DrawMarqueeTriple(TripleWalkRecord& r, void* data) {
  auto& w = *static_cast<MarqueeWalk*>(data);
  // The selection bit is changed on a copy, so the preview leaves the path's own flags alone. Only
  // the on-curve point is tested against the marquee; DrawTriple then shows the handles according
  // to the new bit.
  PathTriple copy = r.triple;
  const bool inside = RectContainsPoint(*w.marquee, copy.on.x, copy.on.y);
  const bool selected = SelectedUnderMarquee((copy.on.flags & kPointSelected) != 0, inside, w.toggle);
  copy.on.flags = static_cast<uint16_t>(selected ? copy.on.flags | kPointSelected : copy.on.flags & ~kPointSelected);
  DrawTriple(copy, r.counter, w.border, w.out);
  return false;
}

struct SegmentHitWalk {
  FixedPoint point;
  FixedPoint nearest;
  Fixed best;
  uint32_t flags;
  int32_t index = -1;
  ObjRef path = kNullObject;
};

// Keeps the closest segment so far in the walk record. It answers false even after a hit, because
// a later segment may be closer still.
bool HitSegment(SegmentWalkRecord& r, void* data) {
  auto& w = *static_cast<SegmentHitWalk*>(data);
  // A negative next index means that no segment starts at this triple, as at the end of an open
  // path.
  if (r.next_index < 0) return false;
  PathPoint& on0 = r.current.on;
  PathPoint& on1 = r.next.on;
  if ((w.flags & kHitSelectedOnly) && !((on0.flags & kPointSelected) && (on1.flags & kPointSelected))) return false;
  const BezierSegment s{{on0.x, on0.y}, {r.current.out.x, r.current.out.y}, {r.next.in.x, r.next.in.y}, {on1.x, on1.y}};
  // A cubic lies within the box of its four control points, so a pointer outside that box widened
  // by the best distance cannot improve the result. The test gets tighter as w.best shrinks and
  // saves solving for the roots.
  Rect box = kEmptyRect;
  for (const FixedPoint& q : {s.p0, s.c1, s.c2, s.p3}) RectExtendByPoint(box, q.x, q.y);
  RectOutset(box, w.best, w.best);
  if (!RectContainsPoint(box, w.point.x, w.point.y)) return false;
  // NearestPointOnSegment moves the point it is given, so it works on a copy and the pointer stays
  // intact for the next segment.
  FixedPoint p = w.point;
  Fixed t = 0;
  const Fixed d = NearestPointOnSegment(s, p, t);
  // An equal distance is rejected, so of two segments equally near the first one walked wins. This
  // also drops a miss, which is reported as the full hit limit.
  if (d >= w.best) return false;
  w.best = d;
  w.nearest = p;
  w.index = r.current_index;
  w.path = r.path;
  if (w.flags & kHitSelectSegment) {
    const bool both = (on0.flags & kPointSelected) && (on1.flags & kPointSelected);
    // Toggling clears a segment only when both its ends are selected. With just one end selected
    // the other branch runs and selects the missing end. The write_back bits name the triples
    // changed here, so an end that already had the right state is not marked.
    if ((w.flags & kHitToggleSegment) && both) {
      on0.flags &= ~kPointSelected;
      on1.flags &= ~kPointSelected;
      r.write_back |= kWriteBackCurrent | kWriteBackNext;
    } else {
      if (!(on0.flags & kPointSelected)) {
        on0.flags |= kPointSelected;
        r.write_back |= kWriteBackCurrent;
      }
      if (!(on1.flags & kPointSelected)) {
        on1.flags |= kPointSelected;
        r.write_back |= kWriteBackNext;
      }
    }
  }
  return false;
}

}  // namespace

// The curve flag is tested before the corner flag and wins if both are set. A selected curve point
// that is pulling its handles shows the selected corner marker until one of its handles has been
// drawn. An unselected pulling curve point takes the corner marker whatever the size bit says.
int PointMarkerKind(uint16_t flags, uint32_t display, bool handle_drawn) {
  const bool selected = flags & kPointSelected;
  const bool curve = flags & kPointCurve;
  const bool corner = flags & kPointCorner;
  const bool pulling = flags & kPointPullingHandles;
  const bool large = display & kShowLargeMarkers;
  if (selected) {
    if (curve) return pulling && !handle_drawn ? kMarkerCornerSel : kMarkerCurveSel;
    return corner ? kMarkerCornerSel : kMarkerConnectorSel;
  }
  if (curve) return pulling ? kMarkerCorner : (large ? kMarkerCurve : kMarkerCurveSmall);
  if (corner) return large ? kMarkerCorner : kMarkerGeneric;
  return large ? kMarkerConnector : kMarkerConnectorSmall;
}

// Number 3 at (10, 20) gives "3: (10.0,20.0)" with both parts, "3" or "(10.0,20.0)" with one, and
// an empty string with neither. The number is printed as given, so the caller adds the 1 that
// makes it count from one.
std::string PointLabelText(PointRole role, int32_t number, FixedPoint p, bool with_name, bool with_coords) {
  char coords[64] = "";
  if (with_coords) {
    std::snprintf(coords, sizeof coords, "(%.1lf,%.1lf)", FixedToDouble(FontToInternalUnits(p.x)),
                  FixedToDouble(FontToInternalUnits(p.y)));
  }
  std::string name;
  if (with_name) name = role == PointRole::kOnCurve ? std::to_string(number) : role == PointRole::kIncoming ? "a" : "b";
  if (!name.empty() && with_coords) return name + ": " + coords;
  return name.empty() ? std::string(coords) : name;
}

// Handles are drawn first and the point's own marker last, so the marker lies on top of the handle
// lines. That order also matters for PointMarkerKind, which needs to know whether a handle was
// drawn. The out rectangle grows only by bare positions here, and the callers outset it later by
// the marker size.
void DrawTriple(const PathTriple& triple, int32_t index, bool border, Rect* out) {
  const PathPoint& p = triple.on;
  const uint32_t v = DisplayBits();
  graphics::GSetGray(0);
  bool handle_drawn = false;
  if (p.flags & kPointSelected) {
    for (const auto& [control, role] : {std::pair{triple.in, PointRole::kIncoming}, {triple.out, PointRole::kOutgoing}}) {
      // A control point lying exactly on its on-curve point means there is no handle on that side.
      if (control.x == p.x && control.y == p.y) continue;
      if (v & kShowHandleLines) DrawDragFrame({control.x, control.y}, {p.x, p.y}, border);
      if (v & (kShowControlLetters | kShowControlCoords)) {
        DrawLabel(role, 0, control, v & kShowControlLetters, v & kShowControlCoords, out);
      }
      DrawPointMarker((control.flags & kHandleAutomatic) ? kMarkerAutoBCP : kMarkerBCP, control.x, control.y, border);
      GrowByPoint(out, control.x, control.y);
      handle_drawn = true;
    }
  }
  const int kind = PointMarkerKind(p.flags, v, handle_drawn);
  const bool selected = p.flags & kPointSelected;
  // Selected and unselected points have separate number and coordinate bits, so a label may appear
  // for one group and not the other.
  const uint32_t label_bits = selected ? (kShowSelectedNumbers | kShowSelectedCoords) : (kShowUnselectedNumbers | kShowUnselectedCoords);
  if (v & label_bits) {
    const bool name = v & (selected ? kShowSelectedNumbers : kShowUnselectedNumbers);
    const bool coords = v & (selected ? kShowSelectedCoords : kShowUnselectedCoords);
    DrawLabel(PointRole::kOnCurve, index + 1, p, name, coords, out);
  }
  DrawPointMarker(kind, p.x, p.y, border);
  GrowByPoint(out, p.x, p.y);
}

void DrawComponentFrame(ObjRef component, const XformRecord* transform, bool border, Rect& out) {
  Rect box{};
  PathGetBBox(component, box);
  TransformRecord matrix{};
  Send(component, kMsgGetMatrix, &matrix.xf, nullptr);
  TransformRecord full = matrix;
  // The passed transform is combined with the component's own matrix; without one, the matrix
  // alone places the box.
  if (transform != nullptr) {
    full.xf = *transform;
    XformConcat(matrix.xf, full.xf);
  }
  // The four corners are transformed one by one because a rotated or skewed box is no longer an
  // upright rectangle.
  FixedPoint corners[4];
  XformRectCorners(full.xf, box, corners);
  FixedPoint centre{};
  // The centre marker stands where the component's origin (0, 0) lands, which need not be the
  // middle of the box.
  XformPoint(full.xf, 0, 0, centre);
  {
    // The block limits the saved graphics state to the frame, so the half grey and the line width
    // do not carry over to the markers drawn below.
    GraphicsStateScope saved;
    graphics::GSetGray(kFixedHalf);
    graphics::GSetLineWidth(ToolHitTolerance(false));
    graphics::GNewPath();
    graphics::GMoveTo(corners[0].x, corners[0].y);
    for (int i = 1; i < 4; ++i) graphics::GLineTo(corners[i].x, corners[i].y);
    graphics::GClosePath();
    graphics::GStroke();
  }
  Rect area = kEmptyRect;
  for (const FixedPoint& c : corners) {
    DrawPointMarker(kMarkerBCP, c.x, c.y, border);
    RectExtendByPoint(area, c.x, c.y);
  }
  DrawPointMarker(kMarkerCenter, centre.x, centre.y, border);
  RectExtendByPoint(area, centre.x, centre.y);
  ui::framework::OutsetRectByHandle(area);
  Grow(&out, area);
}

void DrawPathMarks(ObjRef path, bool border, Rect& out) {
  out = kEmptyRect;
  MarksWalk walk{border, DisplayBits(), &out};
  PathTripleForAll(path, DrawTripleMarks, &walk);
  // The outset comes before the component walk because DrawComponentFrame already outsets its own
  // area. Done afterwards, it would widen those frames twice.
  ui::framework::OutsetRectByHandle(out);
  struct CompWalk {
    bool border;
    Rect* out;
  } comps{border, &out};
  CharForAllCompsBack(path, [](ObjRef comp, int32_t, void* data) {
    auto& w = *static_cast<CompWalk*>(data);
    if (GetUserPathFlags(comp) & kUserPathSelected) DrawComponentFrame(comp, nullptr, w.border, *w.out);
    return false;
  }, &comps);
}

void PathMarqueePreview(ObjRef path, const Rect& marquee, bool toggle, bool border, Rect& out) {
  out = kEmptyRect;
  MarqueeWalk walk{&marquee, toggle, border, &out};
  PathTripleForAll(path, DrawMarqueeTriple, &walk);
  ui::framework::OutsetRectByHandle(out);
  CharForAllCompsBack(path, [](ObjRef comp, int32_t, void* data) {
    auto& w = *static_cast<MarqueeWalk*>(data);
    Rect box{};
    PathGetBBox(comp, box);
    // A component counts as inside only when its whole box lies within the marquee; an overlap is
    // not enough.
    const bool inside = RectContainsRect(*w.marquee, box);
    if (SelectedUnderMarquee(GetUserPathFlags(comp) & kUserPathSelected, inside, w.toggle)) {
      DrawComponentFrame(comp, nullptr, w.border, *w.out);
    }
    return false;
  }, &walk);
}

// On a miss the index is -1, the path is null and the point keeps its value. Both output pointers
// may be null. With kHitSelectSegment the walk also changes selection flags, so the call is then
// not a pure query.
int32_t PathSegmentHit(ObjRef path, FixedPoint& point, int32_t* index, ObjRef* hit_path, Fixed tolerance,
                       uint32_t flags) {
  // The nearest-point routines take their limit from the tools context and not from an argument.
  // It must equal the tolerance that starts walk.best, or hits would be cut off at some earlier
  // caller's distance.
  SetSegmentHitLimit(tolerance);
  SegmentHitWalk walk{point, point, tolerance, flags};
  PathTripleSegForAll(path, HitSegment, &walk);
  if (index != nullptr) *index = walk.index;
  if (hit_path != nullptr) *hit_path = walk.path;
  if (walk.index >= 0) point = walk.nearest;
  return walk.index;
}

// Without new_subpath the current point must already be at the start point, since nothing moves
// there. A line is emitted only when both facing handles have zero length; handles that merely lie
// along the chord still give a curve. The control points are added to the area because they
// enclose the curve.
void SegmentToPath(const PathTriple& start, const PathTriple& end, bool new_subpath, Rect* out) {
  if (new_subpath) graphics::GMoveTo(start.on.x, start.on.y);
  GrowByPoint(out, start.on.x, start.on.y);
  const bool straight = start.out.x == start.on.x && start.out.y == start.on.y && end.in.x == end.on.x && end.in.y == end.on.y;
  if (straight) {
    graphics::GLineTo(end.on.x, end.on.y);
  } else {
    graphics::GCurveTo(start.out.x, start.out.y, end.in.x, end.in.y, end.on.x, end.on.y);
    GrowByPoint(out, start.out.x, start.out.y);
    GrowByPoint(out, end.in.x, end.in.y);
  }
  GrowByPoint(out, end.on.x, end.on.y);
}
