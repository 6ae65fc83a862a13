// The glyph side of an editing view: the highlighted node or segment and its handles, hit
// tests of metric lines, anchors, named points and carets, and moving or transforming the
// selected points with their handles.
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_layout.h"
#include "fontlib/glyph/view_context.h"

namespace fontlib {

namespace {

bool Near(const POINT& a, const POINT& b, int32_t tolerance) {
  // The reach is a square, not a circle, and its edge counts: with a tolerance of 4, a point 4
  // away on both axes is a hit and one 5 away on a single axis is not.
  return IntAbs(a.x - b.x) <= tolerance && IntAbs(a.y - b.y) <= tolerance;
}

bool IsType(const NODE* node, int type) { return node != nullptr && node->GetType() == type; }

// Point p of node i as the view shows it.
POINT ViewPoint(const VIEW_CONTEXT& view, const CONTOUR& c, int32_t i, int p) {
  // In a cubic node point 0 is the end of the segment, point 1 the handle leaving the previous
  // node and point 2 the handle arriving at this node. The edits and hit tests below rely on this
  // layout.
  POINT points[kMaxNodePoints];
  view.NodeViewPoints(c.GetNode(i), c.masters, points, 0.0);
  return points[p];
}

void MovePoints(NODE* node, int32_t masters, int32_t m, const SHORTPOINT& offset, int first, int last) {
  // The limit by PointCount lets callers ask for points 0 to 2 on any node type; nodes with fewer
  // points move what they have.
  for (int p = first; p <= last && p < node->PointCount(); ++p) {
    node->SetPoint(masters, node->Point(masters, m, p).Sum(offset), m, p);
  }
}

bool Selected(const NODE* node) { return node != nullptr && node->IsSelected(); }
bool Smooth(const NODE* node) { return (node->Flags() & kNodeSmooth) != 0; }

}  // namespace

// Adds the surroundings of both the old and the new highlight to the view's box, so that both can
// be redrawn. Answers 0 when the highlight is already as asked, unless `force` is set, in which
// case its surroundings are added once and the answer is 1.
int GLYPH::SetHighlightedNode(VIEW_CONTEXT* view, int32_t node, int32_t part, int force) {
  if (!force && node == highlightNode && part == highlightPart) return 0;
  auto addExtent = [&](int32_t h, int32_t hp) {
    const int32_t start = GetContourStart(h), end = GetContourEnd(h);
    const NODE* n = GetNode(h);
    // A move node has no segment of its own before it, so its neighbour is the contour's last
    // node, where the path closes.
    view->AddNode(GetNode(IsType(n, kNodeMove) ? end : h - 1), masters, 0.0);
    view->AddNode(n, masters, 0.0);
    if (h < nodeCount - 1) view->AddNode(GetNode(h + 1), masters, 0.0);
    // When the last cubic ends on the move node, the handle across the joint belongs to the first
    // segment, so that node is added too. The two points must coincide in every master.
    if (hp == 2 && IsType(n, kNodeCubic) && h == end && start + 1 <= end && IsType(GetNode(start + 1), kNodeCubic)) {
      bool onMove = true;
      for (int32_t m = 0; m < masters; ++m) onMove = onMove && OnPoint(GetNode(start), m).IsEqual(OnPoint(n, m));
      if (onMove) view->AddNode(GetNode(start + 1), masters, 0.0);
    }
  };
  if (highlightNode >= 0) {
    if (highlightNode >= nodeCount) {
      highlightNode = -1;
      highlightPart = 0;
      return 0;
    }
    addExtent(highlightNode, highlightPart);
  }
  if (node == highlightNode && part == highlightPart) return 1;
  // An index past the end falls back to the last node. A negative one, or an empty outline, leaves
  // no highlight.
  highlightNode = node < nodeCount ? node : nodeCount - 1;
  highlightPart = part;
  if (highlightNode >= 0) addExtent(highlightNode, highlightPart);
  return 1;
}

// Tests only the highlighted node and the handles shown with it. The answer is the node that
// stores the point hit, which may be a neighbour of the highlighted one, with the point's number
// in `part`; -1 means no hit. `part` may be null.
int32_t GLYPH::HitTestHighlight(const VIEW_CONTEXT& view, int32_t tolerance, const POINT& point,
                                int32_t* part) const {
  const int32_t h = highlightNode;
  if (h < 0 || h >= nodeCount || (view.flags & 3) == 3) return -1;
  VIEW_CONTEXT v = view;
  if (v.master < 0) v.master = 0;
  const int32_t m = v.master < masters ? v.master : 0;
  const int32_t start = GetContourStart(h), end = GetContourEnd(h);
  const NODE* node = GetNode(h);
  // Closure is checked in the one master being tested, unlike in SetHighlightedNode.
  const bool closed = OnPoint(GetNode(end), m).IsEqual(OnPoint(GetNode(start), m));
  auto hits = [&](int32_t i, int p) { return Near(ViewPoint(v, *this, i, p), point, tolerance); };
  int32_t unused = 0;
  if (part == nullptr) part = &unused;
  *part = 0;
  // On a closed path the handle arriving at the move node is stored in the last cubic, so the
  // answer names that node with part 2.
  if (IsType(node, kNodeMove) && closed && IsType(GetNode(end), kNodeCubic) && hits(end, 2)) {
    *part = 2;
    return end;
  }
  // The reverse case: the last node lies on the move node, so its leaving handle is point 1 of the
  // first segment. Both closing cases come before the node's own point, so a handle lying on top
  // of it wins.
  if (IsType(node, kNodeCubic) && closed && h == end && (highlightPart == 0 || highlightPart == 2) &&
      start + 1 <= end && IsType(GetNode(start + 1), kNodeCubic) && hits(start + 1, 1)) {
    *part = 1;
    return start + 1;
  }
  if (hits(h, 0)) return h;
  // Part 3 means that the whole segment is highlighted. Its start point and its own two handles
  // can be hit, but not the handle of the following segment, hence the early -1.
  if (highlightPart == 3) {
    const int32_t previous = IsType(node, kNodeMove) ? end : h - 1;
    if (previous >= 0 && hits(previous, 0)) return previous;
    if (IsType(node, kNodeCubic)) {
      for (int p : {1, 2}) {
        if (hits(h, p)) {
          *part = p;
          return h;
        }
      }
    }
    return -1;
  }
  if (IsType(node, kNodeCubic) && hits(h, 2)) {
    *part = 2;
    return h;
  }
  // The handle leaving the highlighted node is stored as point 1 of the next cubic, so the answer
  // is h + 1.
  if (h < nodeCount - 1 && IsType(GetNode(h + 1), kNodeCubic) && hits(h + 1, 1)) {
    *part = 1;
    return h + 1;
  }
  return -1;
}

// Answers a set of bits, as several lines can lie under one point: 1 for x = 0, 2 for the advance
// width, 4 for y = 0, 8 for the advance height and 0x10 for the bottom.
uint32_t GLYPH::HitTestMetrics(const VIEW_CONTEXT& view, int32_t tolerance, const POINT& point,
                               int vertical) const {
  if (!(view.flags & kViewMetricLines)) return 0;
  SHORTPOINT advance;
  GetAdvance(&advance, view.master, view.weights);
  int32_t bottom = 0;
  // A master beyond the glyph's count falls back to master 0. A negative one blends the bottoms by
  // the view's weights, or takes the first when there are none.
  if (view.master >= 0) {
    bottom = bottoms[view.master < masters ? view.master : 0];
  } else if (view.weights != nullptr) {
    bottom = view.weights->BlendShortX(bottoms, sizeof(int16_t));
  } else {
    bottom = bottoms[0];
  }
  auto nearX = [&](int32_t x) { return IntAbs(view.ToViewX(x) - point.x) <= tolerance; };
  auto nearY = [&](int32_t y) { return IntAbs(view.ToViewY(y) - point.y) <= tolerance; };
  uint32_t bits = 0;
  if (nearX(0)) bits |= 1;
  if (nearX(advance.x)) bits |= 2;
  if (advance.y != 0 && nearY(advance.y)) bits |= 8;
  if (bottom != 0 && nearY(bottom)) bits |= 0x10;
  if (nearY(0)) {
    // Lines with value 0 coincide with y = 0. In vertical mode such a hit is reported as the
    // hidden line: an advance height of 0 and a bottom of 0 give 0x18, while a height of 1000 and
    // a bottom of 0 give 0x14. Outside vertical mode the result is plain 4.
    bits |= advance.y != 0 || !vertical ? 4 : 8;
    bits |= bottom != 0 || !vertical ? 4 : 0x10;
  }
  return bits;
}

int32_t GLYPH::HitTestAnchors(const VIEW_CONTEXT& view, int32_t tolerance, const POINT& point) const {
  if (!(view.flags & kViewLayout) || layout == nullptr) return -1;
  // Anchors get half as much reach again, in whole numbers: a tolerance of 5 becomes 7. Where
  // anchors overlap, the lowest index wins.
  const int32_t reach = tolerance * 3 / 2;
  for (int32_t i = 0; i < layout->anchors.count; ++i) {
    POINT p;
    view.PointForView(&p, layout->anchors.data[i].positions);
    if (Near(POINT(view.ToViewX(p.x), view.ToViewY(p.y)), point, reach)) return i;
  }
  return -1;
}

int32_t GLYPH::HitTestNamedPoints(const VIEW_CONTEXT& view, const POINT& point) const {
  if (!(view.flags & kViewGuides)) return -1;
  for (int32_t i = 0; i < namedPoints.count; ++i) {
    POINT p;
    view.PointForView(&p, namedPoints.data[i].positions);
    if (Near(POINT(view.ToViewX(p.x), view.ToViewY(p.y)), point, 4)) return i;
  }
  return -1;
}

int32_t GLYPH::HitTestCarets(const VIEW_CONTEXT& view, int32_t tolerance, const POINT& point) const {
  if (!(view.flags & kViewLayout) || layout == nullptr) return -1;
  for (int32_t i = 0; i < layout->carets.count; ++i) {
    // A caret has only an x value, so it can be hit at any height.
    if (IntAbs(view.ToViewX(layout->carets.data[i].value) - point.x) <= tolerance) return i;
  }
  return -1;
}

// Moves the selected nodes in one master and gathers the touched segments in the view's box. A
// view without a definite master, or with one out of range, changes nothing. Bit 1 of `flags`
// leaves the handles at corner nodes where they are.
void GLYPH::MoveSelection(VIEW_CONTEXT* view, const SHORTPOINT& offset, uint32_t flags) {
  if (view->master < 0 || view->master >= masters) return;
  const int32_t m = view->master;
  ClearTrueTypeGlyph();
  BuildIndex();
  view->ResetBox();
  auto add = [&](const NODE* node) { view->AddNode(node, masters, 0.0); };
  const bool keepCorners = (flags & 1) != 0;
  NODE* previous = nullptr;
  for (int32_t i = 0; i < nodeCount; ++i) {
    NODE* q = GetNode(i);
    if (!Selected(q)) {
      previous = q;
      continue;
    }
    // Each moved node is added before and again after the move, so the box covers both its old and
    // its new place.
    add(q);
    switch (q->GetType()) {
      case kNodeLine:
      case kNodeQuadratic:
        if (previous != nullptr && !Selected(previous)) add(previous);
        // In a run of quadratics the node two back is added as well; the test on i keeps the index
        // from going below 0.
        if (IsType(previous, kNodeQuadratic) && i >= 2) add(GetNode(i - 2));
        MovePoints(q, masters, m, offset, 0, 2);
        break;
      case kNodeMove: {
        if (i != 0 && (view->flags & kViewClosingSegments) && previous != nullptr && !Selected(previous)) add(previous);
        // Moving the start of a contour also changes its closing segment, so the last node joins
        // the box.
        const NODE* last = GetNode(GetContourEnd(i));
        if (!Selected(last)) add(last);
        MovePoints(q, masters, m, offset, 0, 2);
        break;
      }
      case kNodeCubic:
        // With both ends selected the whole segment moves, handles included. Otherwise point 1
        // stays with the unselected start, and point 2 follows the end unless corners are kept and
        // this node is not smooth.
        if (Selected(previous)) {
          MovePoints(q, masters, m, offset, 0, 2);
        } else {
          if (previous != nullptr) add(previous);
          MovePoints(q, masters, m, offset, 0, 0);
          if (!(keepCorners && !Smooth(q))) MovePoints(q, masters, m, offset, 2, 2);
        }
        break;
      default:
        MovePoints(q, masters, m, offset, 0, 2);
        break;
    }
    add(q);
    const bool isLast = i == nodeCount - 1;
    NODE* next = isLast ? nullptr : GetNode(i + 1);
    // A selected next cubic is left out because it moves its own point 1 in its turn, as its
    // previous node is selected; moving it here too would double the offset.
    if (IsType(next, kNodeCubic) && !Selected(next)) {
      add(next);
      if (!(keepCorners && !Smooth(next))) MovePoints(next, masters, m, offset, 1, 1);
    }
    if (isLast || IsType(next, kNodeMove)) {
      const NODE* move = GetNode(GetContourStart(i));
      if (!Selected(move)) add(move);
    }
    if (IsType(q, kNodeQuadratic) && IsType(next, kNodeQuadratic) && !Selected(next)) {
      // If the next node is the last of the outline there is none after it, so the contour's start
      // is taken.
      const NODE* after = i + 1 == nodeCount - 1 ? GetNode(GetContourStart(i)) : GetNode(i + 2);
      if (!Selected(after)) add(after);
    }
    // This also catches the new place of a handle that was moved just above.
    if (!isLast && !Selected(next)) add(next);
    previous = q;
  }
}

// Sends the selected points, or every node's with `all`, through the function in one master. The
// view may be null: master 0 is used then and no box is gathered.
void GLYPH::TransformSelection(VIEW_CONTEXT* view, PointFunction f, const double* parameters,
                               const SHORTPOINT& reference, int all) {
  const int32_t m = view != nullptr ? view->master : 0;
  if (m < 0 || m >= masters || f == nullptr) return;
  const double k0 = parameters != nullptr ? parameters[0] : 0.0;
  const double k1 = parameters != nullptr ? parameters[1] : 0.0;
  if (view != nullptr) view->ResetBox();
  auto add = [&](const NODE* node) {
    if (view != nullptr) view->AddNode(node, masters, 0.0);
  };
  auto apply = [&](NODE* node, int p) {
    SHORTPOINT out;
    f(&out, node->Point(masters, m, p), k0, k1, reference);
    node->SetPoint(masters, out, m, p);
  };
  for (int32_t i = 0; i < nodeCount; ++i) {
    NODE* node = GetNode(i);
    if (!all && !Selected(node)) continue;
    add(node);
    // A node takes its own point, its arriving handle and the leaving handle stored in the next
    // cubic. Point 1 is touched only from the node before it, so each point is transformed once
    // even when neighbours are both selected.
    apply(node, 0);
    if (IsType(node, kNodeCubic)) apply(node, 2);
    add(node);
    if (i + 1 < nodeCount && IsType(GetNode(i + 1), kNodeCubic)) {
      NODE* next = GetNode(i + 1);
      add(next);
      apply(next, 1);
      add(next);
    }
  }
}

void GLYPH::MoveSelectionBy(VIEW_CONTEXT* view, const SHORTPOINT& offset, int all) {
  // The offset travels in the place of the reference point, and the two numeric parameters are 0.
  // Handles at corners move too, as there is no corner option here.
  TransformSelection(view, MovePoint, nullptr, offset, all);
}

void GLYPH::ScaleSelection(VIEW_CONTEXT* view, double sx, double sy, const SHORTPOINT& reference, int all) {
  const double parameters[2] = {sx, sy};
  TransformSelection(view, ScalePoint, parameters, reference, all);
}

void GLYPH::RotateSelection(VIEW_CONTEXT* view, double sine, double cosine, const SHORTPOINT& reference, int all) {
  // The sine comes first: a quarter turn is 1, 0. Exchanging the two would still compile but turn
  // by another angle.
  const double parameters[2] = {sine, cosine};
  TransformSelection(view, RotatePoint, parameters, reference, all);
}

void GLYPH::SlantSelection(VIEW_CONTEXT* view, double kx, double ky, const SHORTPOINT& reference, int all) {
  const double parameters[2] = {kx, ky};
  TransformSelection(view, SlantPoint, parameters, reference, all);
}

void GLYPH::MirrorSelection(VIEW_CONTEXT* view, double dx, double dy, const SHORTPOINT& reference, int all) {
  const double parameters[2] = {dx, dy};
  TransformSelection(view, MirrorPoint, parameters, reference, all);
}

}  // namespace fontlib
