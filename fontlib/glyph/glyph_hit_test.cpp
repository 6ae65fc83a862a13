// Finding the node, control point or segment of a glyph under a view point, the component or
// other master under it, the glyph's marker, and snapping a dragged point to the grid, the
// metrics, other outlines, hints, guides, given points and anchors.
#include <vector>

#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/glyph_layout.h"
#include "fontlib/glyph/library_options.h"
#include "fontlib/glyph/view_context.h"
#include "fontlib/outline/segments.h"

namespace fontlib {

namespace {

// Number of chords a curve is cut into for hit testing. It also fixes the reported parameter: a
// hit halfway along the 10th chord gives t = 9.5 / 40 = 0.2375.
constexpr int kHitSteps = 40;
// Snapping skips outlines with this many nodes or more, so 499 nodes are still tested and 500 are
// not.
constexpr int32_t kSnapNodeLimit = 500;

// The tolerance is a square box, not a circle: with tolerance 3 an offset of (3, 3) still counts
// as near. Both points must be in the same units, here view units.
bool Near(const POINT& a, const POINT& b, int32_t tolerance) {
  return IntAbs(a.x - b.x) <= tolerance && IntAbs(a.y - b.y) <= tolerance;
}

// One node as the view shows it. p[0] is the node's end point, or the off-curve point itself for a
// quadratic node; p[1] and p[2] are the two controls of a cubic.
struct ViewNode {
  int type = 0;
  bool selected = false;
  POINT p[kMaxNodePoints];
};

// Result of the segment walk. node is the node that ends the hit segment, or the off-curve node of
// a quadratic piece, and stays -1 when nothing is hit. part is 0 on the outline and 3 on a leg of
// the quadratic control polygon.
struct Hit {
  int32_t node = -1;
  int32_t part = 0;
  double t = 1.0;
};

// A line hit needs the foot of the perpendicular strictly inside the segment.
bool HitLine(const POINT& a, const POINT& b, const POINT& target, int32_t tolerance, double* t) {
  // t is written only on success, so a failed test leaves the caller's value alone.
  HITQUERY query;
  query.Init(target, tolerance);
  if (!VECTOR(a, b).HitTest(query)) return false;
  *t = query.t;
  return true;
}

// A curve evaluated at kHitSteps equal steps, hit on a chord or at an inner vertex.
template <typename Curve>
bool HitCurve(const Curve& curve, const POINT& target, int32_t tolerance, double* t) {
  POINT previous = curve.GridPointAt(0.0);
  // The first chord or vertex within tolerance wins, not the closest one, so t can lie slightly
  // before the best match.
  for (int k = 1; k <= kHitSteps; ++k) {
    const POINT next = curve.GridPointAt(static_cast<double>(k) / kHitSteps);
    double along = 0;
    if (HitLine(previous, next, target, tolerance, &along)) {
      *t = (k - 1 + along) / kHitSteps;
      return true;
    }
    // At a bend, the foot of the perpendicular can fall outside both neighbouring chords, so the
    // shared vertex needs its own test. The last step is excluded because it is the curve's end,
    // which the line test leaves out as well.
    if (k < kHitSteps && Near(next, target, tolerance)) {
      *t = static_cast<double>(k) / kHitSteps;
      return true;
    }
    previous = next;
  }
  return false;
}

// The segment walk of GLYPH::HitTest over the nodes as the view shows them.
class SegmentHitWalk {
 public:
  // The walk keeps a reference to the node vector, so the vector must outlive it.
  SegmentHitWalk(const std::vector<ViewNode>& nodes, const POINT& target, int32_t tolerance, bool onlySelected,
                 bool showControls)
      : n_(nodes), target_(target), tolerance_(tolerance), onlySelected_(onlySelected), showControls_(showControls) {}

  // The walk never stops early: each hit overwrites the one before, so where segments overlap the
  // one latest in node order is reported.
  Hit Run() {
    for (int32_t i = 0; i < static_cast<int32_t>(n_.size()); ++i) {
      const ViewNode& node = n_[i];
      switch (node.type) {
        case kNodeMove:
          // The previous path must be closed while start_ still names its move node; only then is
          // the new start recorded.
          ClosePath();
          start_ = i;
          Take(i);
          break;
        case kNodeLine:
          // Off-curve points are waiting, so this line node is the end point of a quadratic run
          // and not the end of a straight segment.
          if (!offCurve_.empty()) {
            TestRun(node.p[0], i);
          } else if (TakesPart(current_, i)) {
            double t = 0;
            if (HitLine(n_[current_].p[0], node.p[0], target_, tolerance_, &t)) hit_ = Hit{i, 0, t};
          }
          Take(i);
          break;
        case kNodeCubic:
          if (TakesPart(current_, i)) {
            double t = 0;
            // A cubic node stores its end point first, hence the order 1, 2, 0 after the current
            // point.
            CURVE c(n_[current_].p[0], node.p[1], node.p[2], node.p[0]);
            if (HitCurve(c, target_, tolerance_, &t)) hit_ = Hit{i, 0, t};
          }
          // Pending off-curve points are dropped here; otherwise they would be joined to the next
          // line node as part of its run.
          offCurve_.clear();
          Take(i);
          break;
        case kNodeQuadratic:
          // Off-curve points are only collected; they are tested once the node that ends the run,
          // or the end of the path, is known. Without a current point there is nothing to start a
          // run from.
          if (current_ >= 0) offCurve_.push_back(i);
          break;
        default:
          break;
      }
    }
    // No move node follows the last path, so it is closed here.
    ClosePath();
    return hit_;
  }

 private:
  // With onlySelected, a segment counts only when the nodes at both its ends are selected. An
  // index of -1 means there is no such node, and the segment is skipped.
  bool TakesPart(int32_t a, int32_t b) const {
    if (a < 0 || b < 0) return false;
    return !onlySelected_ || (n_[a].selected && n_[b].selected);
  }
  void Take(int32_t i) {
    current_ = i;
    currentPoint_ = n_[i].p[0];
  }
  // The pending quadratic run from the current point to `end` (node endNode: the run's own
  // on-curve node, or the move node when the run closes the path).
  void TestRun(const POINT& end, int32_t endNode) {
    POINT from = currentPoint_;
    int32_t fromNode = current_;
    // Two neighbouring off-curve points imply an on-curve point halfway between them: (0, 100) and
    // (100, 100) give (50, 100). Each off-curve point therefore yields one piece, and only the
    // last piece ends at the real end point.
    for (size_t k = 0; k < offCurve_.size(); ++k) {
      const int32_t j = offCurve_[k];
      const POINT& off = n_[j].p[0];
      const bool last = k + 1 == offCurve_.size();
      const POINT to = last ? end : POINT::FromDouble(DPOINT((off.x + n_[offCurve_[k + 1]].p[0].x) / 2.0,
                                                              (off.y + n_[offCurve_[k + 1]].p[0].y) / 2.0));
      // An implied point has no node of its own, so a piece ending there is judged by its
      // off-curve node j when the selection is checked.
      const int32_t toNode = last ? endNode : j;
      if (TakesPart(fromNode, toNode)) {
        double t = 0;
        if (showControls_) {
          if (HitLine(from, off, target_, tolerance_, &t)) hit_ = Hit{j, 3, t};
          if (HitLine(off, to, target_, tolerance_, &t)) hit_ = Hit{last ? endNode : j, 3, t};
        }
        // The curve is tested after the two control legs, so a hit on the curve replaces a part 3
        // hit on its own polygon.
        if (HitCurve(SHORTSPLINE(from, off, to), target_, tolerance_, &t)) hit_ = Hit{j, 0, t};
      }
      from = to;
      fromNode = j;
    }
    offCurve_.clear();
  }
  void ClosePath() {
    // No path is open, which is the case at the first move node and for an outline without nodes.
    if (start_ < 0) return;
    const POINT& home = n_[start_].p[0];
    if (!offCurve_.empty()) {
      // A run still pending at the end of the path curves back to the move node, so that node ends
      // the run.
      TestRun(home, start_);
    } else if (current_ >= 0 && currentPoint_.IsNotEqual(home) && TakesPart(current_, start_)) {
      double t = 0;
      // The closing line has no node of its own and is reported as the move node, with t running
      // from the last point back to the start. It is skipped when both points coincide, as there
      // is no line then.
      if (HitLine(currentPoint_, home, target_, tolerance_, &t)) hit_ = Hit{start_, 0, t};
    }
    start_ = -1;
  }

  const std::vector<ViewNode>& n_;
  const POINT target_;
  const int32_t tolerance_;
  const bool onlySelected_;
  const bool showControls_;
  int32_t start_ = -1;
  int32_t current_ = -1;
  POINT currentPoint_;
  std::vector<int32_t> offCurve_;
  Hit hit_;
};

// A one-glyph hit on an outline of the other outline's kind, moved to the point at the hit.
bool SnapToOutline(const GLYPH& outline, const VIEW_CONTEXT& view, int32_t tolerance, const POINT& r,
                   SHORTPOINT* point) {
  if (outline.nodeCount == 0 || outline.nodeCount >= kSnapNodeLimit) return false;
  int32_t part = 0;
  double t = 1.0;
  // Flags 3 asks for nodes first and then segments. On a segment hit, t lets PointAt place the
  // point on the segment itself instead of at a node.
  const int32_t hit = outline.HitTest(view, tolerance, r, 3, &part, &t, -1);
  if (hit < 0) return false;
  *point = outline.PointAt(view.master, view.weights, hit, part, t, nullptr).ToShortPoint();
  return true;
}

}  // namespace

// Tries the highlighted node, then node points, then segments, and returns the node index or -1.
// Flag 1 enables the point test, 2 the segment test, and 4 restricts both to selected nodes. part
// is 0 for a node or its segment, 1 or 2 for a cubic control and 3 for a quadratic control leg.
// Without a hit, part is 0 and t is 1.0.
int32_t GLYPH::HitTest(const VIEW_CONTEXT& view, int32_t tolerance, const POINT& point, uint32_t flags,
                       int32_t* part, double* t, int32_t skip) const {
  int32_t unusedPart = 0;
  double unusedT = 0;
  if (part == nullptr) part = &unusedPart;
  if (t == nullptr) t = &unusedT;
  *part = -1;
  *t = 1.0;
  int32_t highlightHitPart = 0;
  const int32_t highlighted = HitTestHighlight(view, tolerance, point, &highlightHitPart);
  // The highlight wins over everything else and ignores flags, but not skip.
  if (highlighted >= 0 && highlighted != skip) {
    *part = highlightHitPart;
    return highlighted;
  }
  *part = -1;
  // The view points are computed once and shared by the point test and the segment walk.
  std::vector<ViewNode> shown(static_cast<size_t>(nodeCount));
  for (int32_t i = 0; i < nodeCount; ++i) {
    const NODE* node = GetNode(i);
    shown[i].type = node->GetType();
    shown[i].selected = node->IsSelected() != 0;
    view.NodeViewPoints(node, masters, shown[i].p, 0.0);
  }
  const bool onlySelected = (flags & 4) != 0;
  const bool showControls = (view.flags & 2) != 0;
  const LIBRARY_OPTIONS* options = LibraryOptions();
  const bool selectedControls = options != nullptr && options->showSelectedControls;
  int32_t result = -1;
  if (flags & 1) {
    for (int32_t i = 0; i < nodeCount; ++i) {
      const ViewNode& node = shown[i];
      // skip shields a node from the point tests only; the segment walk below can still return it.
      if (i == skip) continue;
      // When view flag 1 is off, only selected nodes can be hit.
      if (!(view.flags & 1) && !node.selected) continue;
      if (onlySelected && !node.selected) continue;
      // The scan goes on after an end point is hit, so the last of several coincident nodes wins,
      // and an end point also replaces a control found earlier.
      if (Near(node.p[0], point, tolerance)) {
        result = i;
        *part = 0;
        continue;
      }
      if (result >= 0 || node.type != kNodeCubic) continue;
      // With view flag 2 off, controls can still be hit if the option is set and both ends of the
      // cubic are selected.
      const bool controls = showControls || (selectedControls && node.selected && i > 0 && shown[i - 1].selected);
      if (!controls) continue;
      for (int p : {1, 2}) {
        if (result < 0 && Near(node.p[p], point, tolerance)) {
          result = i;
          *part = p;
        }
      }
    }
  }
  // Segments are considered only when no point was hit, so a node can be grabbed although its
  // segments pass through the same spot.
  if (result < 0) {
    *part = 0;
    if (flags & 2) {
      Hit hit = SegmentHitWalk(shown, point, tolerance, onlySelected, showControls).Run();
      if (hit.node >= 0) {
        result = hit.node;
        *part = hit.part;
        *t = hit.t;
      }
    }
  }
  return result;
}

int32_t GLYPH::HitTestComponents(const VIEW_CONTEXT& view, int32_t tolerance, const POINT& point,
                                 const GLYPH_LIST* list) const {
  if (components == nullptr) return -1;
  for (int32_t k = 0; k < components->count; ++k) {
    // The glyph made for the component belongs to this loop and is deleted before the result is
    // examined, so the early return does not leak it.
    GLYPH* part = components->data[k].MakeGlyph(list);
    if (part == nullptr) continue;
    const int32_t hit = part->HitTest(view, tolerance, point, 3, nullptr, nullptr, -1);
    delete part;
    if (hit >= 0) return k;
  }
  return -1;
}

int32_t GLYPH::HitTestOtherMasters(const VIEW_CONTEXT& view, int32_t tolerance, const POINT& point,
                                   const GLYPH_LIST* list) const {
  if (masters < 2) return -1;
  // visibleMasters holds one bit per master: the value 5 means masters 0 and 2, and with master 0
  // as the current one only master 2 is tested.
  for (int32_t b = 0; b < masters && b < 16; ++b) {
    if (b == view.master || !((view.visibleMasters >> b) & 1)) continue;
    // The context takes over scaling and flags alone, so the other master is tested at the same
    // scale but without the view's weights.
    VIEW_CONTEXT other;
    other.master = b;
    other.scaling = view.scaling;
    other.flags = view.flags;
    if (HitTest(other, tolerance, point, 3, nullptr, nullptr, -1) >= 0) return b;
    if (list != nullptr && HitTestComponents(other, tolerance, point, list) >= 0) return b;
  }
  return -1;
}

void VIEW_CONTEXT::DrawMarker(const GLYPH& glyph) const {
  if (drawing == nullptr) return;
  const int32_t index = glyph.markerIndex;
  switch (glyph.markerKind) {
    case 1:
    case 17: {
      // Drops a marker whose index no longer fits the outline.
      if (index < 0 || index >= glyph.nodeCount) return;
      POINT points[kMaxNodePoints];
      const NODE* node = glyph.GetNode(index);
      NodeViewPoints(node, glyph.masters, points, 0.0);
      // A sub-index the node does not have falls back to point 0, for example 2 on a node with a
      // single point.
      const int p = glyph.markerSubIndex >= 0 && glyph.markerSubIndex < node->PointCount() ? glyph.markerSubIndex : 0;
      drawing->InvertRect(RECT(points[p].x - 8, points[p].y - 8, points[p].x + 8, points[p].y + 8));
      break;
    }
    case 18: {
      if (index < 0 || index >= glyph.nodeCount) return;
      // Kind 18 marks a segment at its middle, t = 0.5. PointAt returns glyph units, so the result
      // is converted here, whereas NodeViewPoints above already delivers view coordinates.
      POINT at = glyph.PointAt(master, weights, index, 0, 0.5, nullptr);
      POINT v(ToViewX(at.x), ToViewY(at.y));
      drawing->InvertRect(RECT(v.x - 6, v.y - 6, v.x + 6, v.y + 6));
      break;
    }
    case 2:
    case 3:
      drawing->DrawGuide(glyph, glyph.markerKind == 2 ? 1 : 2, index);
      break;
    case 4:
    case 5:
      drawing->DrawStem(glyph, glyph.markerKind == 4 ? 1 : 2, index);
      break;
    case 12:
    case 13:
      drawing->DrawLink(glyph, glyph.markerKind == 12 ? 1 : 2, index);
      break;
    case 19:
      drawing->DrawComponent(glyph, index);
      break;
    default:
      break;
  }
}

// Draws the marker once with the old fields and once with the new ones, so the fields must not
// change before the first call. Returns 0 when there was no marker and none is set, else 1.
int GLYPH::SetMarker(VIEW_CONTEXT* view, int16_t kind, int32_t index, int16_t subIndex, int32_t state) {
  if (kind == 0 && markerKind == 0) return 0;
  if (view->drawing != nullptr) view->drawing->Begin(state);
  view->DrawMarker(*this);
  markerKind = kind;
  markerIndex = index;
  // Only the node and segment kinds use a sub-index; the other kinds and a negative index store 0.
  markerSubIndex = index >= 0 && (kind == 1 || kind == 17 || kind == 18) ? subIndex : 0;
  view->DrawMarker(*this);
  if (view->drawing != nullptr) view->drawing->End();
  return 1;
}

// Runs the enabled snaps in a fixed order, each starting from the point the previous one left, so
// a later snap overrides an earlier one on the same axis. The tolerance a is in view units, while
// the point stays in glyph units. The result is 0 whether or not the point moved; callers have to
// compare the point.
int GLYPH::SnapPoint(const VIEW_CONTEXT& view, int32_t a, uint32_t flags, SHORTPOINT* point,
                     const HINTS2* fontGuides, const CONTOUR* other, const ITEMARRAY<SHORTPOINT>* points) const {
  SHORTPOINT& p = *point;
  auto viewOf = [&](const SHORTPOINT& s) { return POINT(view.ToViewX(s.x), view.ToViewY(s.y)); };
  POINT r = viewOf(p);
  // Changes p and r together; a direct write to p would leave the later tests working from an
  // outdated view position.
  auto set = [&](const SHORTPOINT& to) {
    p = to;
    r = viewOf(p);
  };
  if ((flags & 0x08) && (view.flags & kViewSnapGrid)) {
    // A grid step of zero or less counts as 1, which also avoids a division by zero.
    const int32_t gx = view.grid.x > 0 ? view.grid.x : 1, gy = view.grid.y > 0 ? view.grid.y : 1;
    const int32_t x = RoundToInt(static_cast<double>(p.x) / gx) * gx;
    const int32_t y = RoundToInt(static_cast<double>(p.y) / gy) * gy;
    // Each axis snaps on its own. With a step of 10, x = 17 goes to 20 if the 3 units between them
    // are within tolerance in the view; y may stay as it is.
    if (IntAbs(view.ToViewX(x) - r.x) <= a) set(SHORTPOINT(x, p.y));
    if (IntAbs(view.ToViewY(y) - r.y) <= a) set(SHORTPOINT(p.x, y));
  }
  if ((flags & 0x20) && (view.flags & kViewMetricLines)) {
    const uint32_t lines = HitTestMetrics(view, a, r, 1);
    SHORTPOINT advance;
    GetAdvance(&advance, view.master, view.weights);
    // bottoms has one entry per master, so a blend (master -1) or an index out of range reads
    // entry 0.
    const int32_t m = view.master >= 0 && view.master < masters ? view.master : 0;
    if (lines & 1) set(SHORTPOINT(0, p.y));
    if (lines & 2) set(SHORTPOINT(advance.x, p.y));
    if (lines & 4) set(SHORTPOINT(p.x, 0));
    if (lines & 8) set(SHORTPOINT(p.x, advance.y));
    if (lines & 0x10) set(SHORTPOINT(p.x, bottoms[m]));
  }
  if ((flags & 0x40) && (view.flags & kViewSnapOutline) && other != nullptr && other->nodeCount < kSnapNodeLimit) {
    // The other outline is reduced to its master 0 in a temporary glyph, since HitTest is a glyph
    // method. The plain context carries only the scaling, as this view's master and weights belong
    // to a different outline.
    GLYPH one(1);
    CONTOUR single(*other, 0, nullptr);
    one.CONTOUR::Assign(&single);
    VIEW_CONTEXT plain;
    plain.scaling = view.scaling;
    SHORTPOINT to;
    if (SnapToOutline(one, plain, a, r, &to)) set(to);
  }
  if ((flags & 0x04) && (view.flags & kViewSnapMask) && mask != nullptr && mask->nodeCount < kSnapNodeLimit) {
    GLYPH masked(mask->masters);
    masked.CONTOUR::CopyFrom(mask);
    VIEW_CONTEXT shown;
    // The mask can have fewer masters than the view's index; master 0 is used then, while -1
    // passes through and stays a blend.
    shown.master = view.master < mask->masters ? view.master : 0;
    shown.weights = view.weights;
    shown.scaling = view.scaling;
    SHORTPOINT to;
    if (SnapToOutline(masked, shown, a, r, &to)) set(to);
  }
  if ((flags & 0x01) && (view.flags & kViewHints) && hints != nullptr) {
    for (int32_t direction : {kHorizontal, kVertical}) {
      int32_t edge = 0, coordinate = 0;
      // A horizontal stem or link fixes y and a vertical one fixes x; the other coordinate is
      // kept.
      auto take = [&](int32_t c) { set(direction == kHorizontal ? SHORTPOINT(p.x, c) : SHORTPOINT(c, p.y)); };
      if (hints->HitStem(view, a, r, direction, &edge, &coordinate) >= 0) take(coordinate);
      // With points given, links are measured on that table instead of the glyph's nodes, so it
      // must be indexed by node number.
      const int32_t link = points != nullptr
                               ? hints->HitTestLinkPoints(view, points->data, a, r, direction, &edge, &coordinate)
                               : hints->HitTestLink(view, this, a, r, direction, &edge, &coordinate);
      if (link >= 0) take(coordinate);
    }
  }
  if ((flags & 0x02) && (view.flags & kViewGuides)) {
    // The font's guides come after the glyph's own and win when both are in reach.
    for (const HINTS2* list : {static_cast<const HINTS2*>(guides), fontGuides}) {
      if (list == nullptr) continue;
      int32_t coordinate = 0;
      if (list->HitGuide(view, a, r, kHorizontal, &coordinate) >= 0) set(SHORTPOINT(p.x, coordinate));
      if (list->HitGuide(view, a, r, kVertical, &coordinate) >= 0) set(SHORTPOINT(coordinate, p.y));
    }
  }
  if (flags & 0x10) {
    if (points != nullptr) {
      const LIBRARY_OPTIONS* options = LibraryOptions();
      if (options != nullptr && options->snapPerAxis) {
        // Nearest match for each axis separately, so x and y may come from different points: (100,
        // 0) and (0, 200) pull (99, 201) to (100, 200). The start value 1000 also caps the reach,
        // whatever the tolerance.
        int32_t bestX = 1000, bestY = 1000;
        SHORTPOINT to = p;
        for (int32_t i = 0; i < points->count; ++i) {
          const POINT q = viewOf(points->data[i]);
          const int32_t dx = IntAbs(q.x - r.x), dy = IntAbs(q.y - r.y);
          if (dx <= a && dx < bestX) {
            bestX = dx;
            to.x = points->data[i].x;
          }
          if (dy <= a && dy < bestY) {
            bestY = dy;
            to.y = points->data[i].y;
          }
        }
        if (to.IsNotEqual(p)) set(to);
      } else {
        // Without the per-axis option both axes must match the same point, and the first such
        // point in the list is taken, not the nearest.
        for (int32_t i = 0; i < points->count; ++i) {
          if (Near(viewOf(points->data[i]), r, a)) {
            set(points->data[i]);
            break;
          }
        }
      }
    } else {
      int32_t part = 0;
      double t = 1.0;
      // With no points given, the glyph's own nodes and segments are the targets.
      const int32_t hit = HitTest(view, a, r, 3, &part, &t, -1);
      if (hit >= 0) set(PointAt(view.master, view.weights, hit, part, t, nullptr).ToShortPoint());
    }
  }
  if ((flags & 0x200) && (view.flags & kViewLayout) && layout != nullptr) {
    const int32_t anchor = HitTestAnchors(view, a, r);
    if (anchor >= 0) {
      POINT at;
      // An anchor has a position per master; this picks or blends the one for the view.
      view.PointForView(&at, layout->anchors.data[anchor].positions);
      set(at.ToShortPoint());
    }
  }
  return 0;
}

}  // namespace fontlib
