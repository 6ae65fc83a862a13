// The view-space extents of a glyph's nodes, stems, links, anchors and guides, collected
// into the view context's box so that a view redraws exactly what changed; selection edits
// through a view; the glyph's bounds as a view shows them, and fitting a view to a glyph.
#include "fontlib/glyph/glyph.h"
#include "fontlib/glyph/glyph_hints.h"
#include "fontlib/glyph/glyph_layout.h"
#include "fontlib/glyph/library_options.h"
#include "fontlib/glyph/view_context.h"

namespace fontlib {

namespace {

// Grows the box point by point; with n of 0 the box stays as it was.
void AddViewPoints(BOX* box, const POINT* points, int32_t n) {
  for (int32_t p = 0; p < n; ++p) box->Extend(points[p].ToShortPoint());
}

// A node's points for the view in another master (or the blend for -1).
void AddNodeInMaster(const VIEW_CONTEXT& view, BOX* box, const NODE* node, int32_t masters, int32_t master,
                     double slant) {
  // The copy differs from the view only in its master, so scaling, weights and flags carry over
  // and the caller's master stays untouched. Points go into the box passed in, not into the copy's
  // own.
  VIEW_CONTEXT other = view;
  other.master = master;
  POINT points[kMaxNodePoints];
  AddViewPoints(box, points, other.NodeViewPoints(node, masters, points, slant));
}

// One master's stem from per-master values (or their blend for master -1): x values with
// the x weights for vertical stems, y values with the y weights for horizontal ones.
STEM StemOfView(const VIEW_CONTEXT& view, const STEM* values, int32_t masters, int32_t direction) {
  if (view.master == -1 && view.weights != nullptr) {
    if (direction == kHorizontal) {
      // The stride of sizeof(STEM) lets the blend step over an array of stems as if it were a
      // plain array of positions or widths.
      return STEM{view.weights->BlendShortY(&values[0].position, sizeof(STEM)),
                  view.weights->BlendShortY(&values[0].width, sizeof(STEM))};
    }
    return STEM{view.weights->BlendShortX(&values[0].position, sizeof(STEM)),
                view.weights->BlendShortX(&values[0].width, sizeof(STEM))};
  }
  // A master outside the values falls back to the first: master 3 with 2 masters takes values[0],
  // and so does -1 without weights.
  return values[view.master >= 0 && view.master < masters ? view.master : 0];
}

}  // namespace

void VIEW_CONTEXT::NodePoints(const NODE* node, SHORTPOINT* out, int32_t masters, double slant) const {
  POINT points[kMaxNodePoints];
  // The caller's out array needs room for as many points as the node yields, so size it by
  // kMaxNodePoints.
  const int32_t n = NodeViewPoints(node, masters, points, slant);
  for (int32_t p = 0; p < n; ++p) out[p] = points[p].ToShortPoint();
}

// Adds the node as the current master shows it, then its places in other visible masters and in
// the blend where these apply. A null node adds nothing.
void VIEW_CONTEXT::AddNode(const NODE* node, int32_t masters, double slant) {
  if (node == nullptr) return;
  POINT points[kMaxNodePoints];
  AddViewPoints(&box, points, NodeViewPoints(node, masters, points, slant));
  const LIBRARY_OPTIONS* options = LibraryOptions();
  if (options != nullptr && options->selectedInAllMasters && node->IsSelected() && masters > 1) {
    for (int32_t m = 0; m < masters && m < 16; ++m) {
      // Bit m of visibleMasters stands for master m, hence the limit of 16. With visibleMasters 5
      // and current master 0, only master 2 is added here.
      if (m != master && (visibleMasters >> m) & 1) AddNodeInMaster(*this, &box, node, masters, m, slant);
    }
  }
  // When the view itself shows the blend (master -1), the first step has already added these
  // points, so they are not added again.
  if (showBlend && weights != nullptr && !weights->HasOnlyWholeWeights() && master >= 0) {
    AddNodeInMaster(*this, &box, node, masters, -1, slant);
  }
}

void VIEW_CONTEXT::AddNodeRange(const CONTOUR& outline, int32_t first, int32_t last) {
  // One index out of range drops the whole range; nothing is clipped to the nodes that exist.
  if (first < 0 || first >= outline.nodeCount || last < 0 || last >= outline.nodeCount) return;
  auto add = [&](int32_t from, int32_t to) {
    for (int32_t i = from; i <= to; ++i) AddNode(outline.GetNode(i), outline.masters, 0.0);
  };
  if (last >= first) {
    add(first, last);
  } else {
    // A last node before the first means the range runs through the contour's end. In a contour of
    // nodes 4 to 9, first 8 and last 5 add 8, 9 and then 4, 5. Both indices have to lie in the
    // same contour.
    add(first, outline.GetContourEnd(first));
    add(outline.GetContourStart(first), last);
  }
}

void VIEW_CONTEXT::AddSelectedNodes(const CONTOUR& outline) {
  // The box starts afresh, so afterwards it holds the selection alone; AddNode and AddNodeRange
  // grow what is there.
  ResetBox();
  for (int32_t i = 0; i < outline.nodeCount; ++i) {
    const NODE* node = outline.GetNode(i);
    if (node->IsSelected()) AddNode(node, outline.masters, 0.0);
  }
}

BOX VIEW_CONTEXT::SelectionExtent(const CONTOUR& outline) {
  ResetBox();
  for (int32_t i = 0; i < outline.nodeCount; ++i) {
    const NODE* node = outline.GetNode(i);
    if (!node->IsSelected()) continue;
    // A cubic node counts with all its points only if the node before it is selected too.
    // Otherwise just its first point counts, so its other points do not widen the extent. Node 0
    // has no predecessor here and, if cubic, takes the short way.
    if (node->GetType() != kNodeCubic || (i > 0 && outline.GetNode(i - 1)->IsSelected())) {
      AddNode(node, outline.masters, 0.0);
    } else {
      POINT points[kMaxNodePoints];
      NodeViewPoints(node, outline.masters, points, 0.0);
      box.Extend(points[0].ToShortPoint());
    }
  }
  // The caller gets a copy; the same extent also stays in the view's box, replacing what was
  // there.
  return box;
}

void VIEW_CONTEXT::AddStem(const HINTS& hints, int32_t direction, int32_t index) {
  const HINTS_STEMS* stems = hints.Stems(direction);
  if (stems == nullptr || index < 0 || index >= stems->count) return;
  STEM stem;
  // StemForView reduces the stored stem to the one this view shows, so the band needs no further
  // choice of master.
  hints.StemForView(*this, &stem, stems->Get(index));
  AddStemBand(stem.position, stem.width, direction);
}

void VIEW_CONTEXT::AddLink(const GLYPH& glyph, int32_t direction, int32_t index) {
  const HintLinks* links = glyph.hints != nullptr ? glyph.hints->Links(direction) : nullptr;
  if (links == nullptr || index < 0 || index >= links->count) return;
  // ToStem fills one stem for each master, and StemOfView then picks or blends one of them. A link
  // that yields no stem leaves the box alone.
  STEM stems[16];
  if (!links->data[index].ToStem(&glyph, stems, direction)) return;
  STEM stem = StemOfView(*this, stems, glyph.masters, direction);
  AddStemBand(stem.position, stem.width, direction);
}

void VIEW_CONTEXT::AddLinkFromPoints(const SHORTPOINT* nodePoints, const HINTS& hints, int32_t direction,
                                     int32_t index) {
  const HintLinks* links = hints.Links(direction);
  if (nodePoints == nullptr || links == nullptr || index < 0 || index >= links->count) return;
  STEM stem;
  // The points passed in already belong to one state of the glyph, so a single stem comes out and
  // neither master nor weights are consulted.
  if (!links->data[index].ToStemFromPoints(nodePoints, &stem, direction)) return;
  AddStemBand(stem.position, stem.width, direction);
}

void VIEW_CONTEXT::AddAnchor(const GLYPH& glyph, int32_t index) {
  if (glyph.layout == nullptr || index < 0 || index >= glyph.layout->anchors.count) return;
  POINT p;
  PointForView(&p, glyph.layout->anchors.data[index].positions);
  // Room for the anchor's label beside it.
  box.Extend(SHORTPOINT(ToViewX(p.x - 5), ToViewY(p.y - 5)));
  // The margins are added before the mapping, so they follow the zoom: at a scale of 0.5 the 80
  // units to the right become 40 in the view.
  box.Extend(SHORTPOINT(ToViewX(p.x + 80), ToViewY(p.y + 15)));
}

void VIEW_CONTEXT::AddGuide(const HINTS2* guides, int32_t direction, int32_t index) {
  if (guides == nullptr || (direction != kHorizontal && direction != kVertical)) return;
  const GUIDE_LIST* list = guides->Guides(direction);
  if (list == nullptr || index < 0 || index >= list->count) return;
  GUIDE guide;
  guides->GuideForView(*this, &guide, list->Get(index));
  RECT rect;
  // Guides lie in glyph units, so the visible area is taken back to glyph units before the
  // crossings are computed.
  RectFromView(&rect, visible);
  int32_t first = 0, second = 0;
  if (direction == kHorizontal) {
    if (scaling != nullptr) {
      HorizontalGuideEnds(&first, &second, guide, rect);
    } else {
      // Without scaling, view and glyph units are the same and the guide's positions serve
      // directly as view coordinates.
      first = GuidePositionAt(guide, rect.left);
      second = GuidePositionAt(guide, rect.right);
    }
    // A slanted guide meets the left and right edges at different heights, so both ends are added
    // to cover the whole line.
    box.Extend(SHORTPOINT(visible.left, first));
    box.Extend(SHORTPOINT(visible.right, second));
  } else {
    if (scaling != nullptr) {
      VerticalGuideEnds(&first, &second, guide, rect);
    } else {
      first = GuidePositionAt(guide, rect.top);
      second = GuidePositionAt(guide, rect.bottom);
    }
    // For vertical guides the roles swap: the crossings are x values, taken at the top and bottom
    // edges.
    box.Extend(SHORTPOINT(first, visible.top));
    box.Extend(SHORTPOINT(second, visible.bottom));
  }
}

// Returns 1 when a node was or, with testOnly, would be changed. Without keep the old selection is
// cleared as the loop goes. The view's box is not reset here; nodes found in viewBox are added to
// what it holds.
int VIEW_CONTEXT::SelectInBox(CONTOUR* outline, const BOX& viewBox, int keep, int testOnly) {
  int result = 0;
  for (int32_t i = 0; i < outline->nodeCount; ++i) {
    NODE* node = outline->GetNode(i);
    if (!keep && node->IsSelected()) {
      result = 1;
      if (!testOnly) node->SetFlags(static_cast<uint16_t>(node->Flags() & ~kNodeSelected));
    }
    POINT points[kMaxNodePoints];
    NodeViewPoints(node, outline->masters, points, 0.0);
    const POINT& p = points[0];
    // Only the node's first point is tested, and the edges count as inside: a box from 10 to 20
    // takes in both x = 10 and x = 20.
    if (p.x < viewBox.min.x || p.x > viewBox.max.x || p.y < viewBox.min.y || p.y > viewBox.max.y) continue;
    result = 1;
    if (testOnly) continue;
    // Without keep the flag was cleared above, so the flip selects. With keep it toggles, and a
    // node that was already selected drops out.
    node->SetFlags(static_cast<uint16_t>(node->Flags() ^ kNodeSelected));
    // AddNode reads the selection flag, so it runs after the flip; a node just selected can then
    // bring in its other masters.
    AddNode(node, outline->masters, 0.0);
  }
  return result;
}

void VIEW_CONTEXT::DeselectPath(CONTOUR* outline, int32_t node) {
  ResetBox();
  // An invalid node leaves the box empty, which tells the caller that nothing changed.
  if (node < 0 || node >= outline->nodeCount) return;
  for (int32_t i = outline->GetContourStart(node); i <= outline->GetContourEnd(node); ++i) {
    NODE* n = outline->GetNode(i);
    n->SetFlags(static_cast<uint16_t>(n->Flags() & ~kNodeSelected));
    AddNode(n, outline->masters, 0.0);
  }
}

void VIEW_CONTEXT::TogglePath(CONTOUR* outline, int32_t node) {
  ResetBox();
  if (node < 0 || node >= outline->nodeCount) return;
  for (int32_t i = outline->GetContourStart(node); i <= outline->GetContourEnd(node); ++i) {
    NODE* n = outline->GetNode(i);
    // Each node flips on its own, so a partly selected contour ends up with the opposite part
    // selected.
    n->SetFlags(static_cast<uint16_t>(n->Flags() ^ kNodeSelected));
    AddNode(n, outline->masters, 0.0);
  }
}

BOX GLYPH::MeasureBounds(VIEW_CONTEXT* view, const GLYPH_LIST* list, double slant, uint32_t flags) const {
  // The caller's box is used as the accumulator, so its earlier content is lost.
  view->ResetBox();
  auto addOutline = [&](const GLYPH& g) {
    // Bit 0 of flags asks for the mask in place of the outline, which happens only for a glyph
    // that has both maskFlag and a mask. The choice is made separately for each component.
    const CONTOUR* outline = (flags & 1) && g.maskFlag && g.mask != nullptr ? g.mask : &g;
    for (int32_t i = 0; i < outline->nodeCount; ++i) view->AddNode(outline->GetNode(i), outline->masters, slant);
  };
  if (components != nullptr && list != nullptr) {
    for (int32_t k = 0; k < components->count; ++k) {
      // The placed glyph already holds the real outline of a glyph whose mask stands in.
      GLYPH* part = components->data[k].MakeGlyph(list);
      // MakeGlyph hands over a new glyph that must be deleted after measuring; a component that
      // yields none is skipped.
      if (part == nullptr) continue;
      addOutline(*part);
      delete part;
    }
  }
  addOutline(*this);
  return view->GetBox();
}

BOX GLYPH::MeasureVisibleMasters(const VIEW_CONTEXT& view, const GLYPH_LIST* list, double slant,
                                 uint32_t flags) const {
  BOX result;
  // The fresh context has no scaling, so the bounds come out in glyph units. Its showBlend and
  // visibleMasters are zero, so AddNode adds just the master set here.
  VIEW_CONTEXT plain;
  if (view.master == -1) {
    plain.master = -1;
    plain.weights = view.weights;
    return MeasureBounds(&plain, list, slant, flags);
  }
  for (int32_t m = 0; m < masters && m < 16; ++m) {
    // The current master is measured even if its bit is clear: with view.master 0 and
    // visibleMasters 2, masters 0 and 1 are measured.
    if (m != view.master && !((view.visibleMasters >> m) & 1)) continue;
    plain.master = m;
    BOX b = MeasureBounds(&plain, list, slant, flags);
    if (!b.IsEmpty()) result.Union(b);
  }
  return result;
}

void GLYPH::FitInView(VIEW_CONTEXT* view, int32_t zoom, const RECT& window, const GLYPH_LIST* list,
                      int shrinkToFit, int32_t unitsPerEm) const {
  BOX box = MeasureVisibleMasters(*view, list, 0.0, 0);
  SHORTPOINT advance;
  GetAdvance(&advance, view->master, view->weights);
  // The origin and the advance point join the box, so a glyph without an outline can still be
  // fitted by its width. At zoom 0 without metric lines the drawn content alone decides.
  if (zoom != 0 || (view->flags & kViewMetricLines)) {
    box.Extend(SHORTPOINT(0, 0));
    box.Extend(SHORTPOINT(advance.x, 0));
  }
  if ((view->flags & 0x80) && !bitmap.IsEmpty() && !bitmapBox.IsEmpty()) box.Union(bitmapBox);
  if (mask != nullptr && (view->flags & kViewSnapMask) && view->master >= 0) {
    BOX maskBox;
    // A mask may have fewer masters than the glyph; its first one then stands in. For the blend
    // the mask is left out.
    mask->GetBounds(&maskBox, view->master < mask->masters ? view->master : 0);
    if (!maskBox.IsEmpty()) box.Union(maskBox);
  }
  // With nothing to show, the view's scaling stays as it was.
  if (box.IsEmpty() || view->scaling == nullptr) return;
  view->FitGlyph(RECT(box.min.x, box.min.y, box.max.x, box.max.y), zoom, window, shrinkToFit, unitsPerEm);
}

}  // namespace fontlib
