#include "app/tools/drag_feedback.h"

#include <algorithm>
#include <vector>

#include "app/tools/drawing_helpers.h"
#include "app/tools/guides.h"
#include "app/tools/point_marks.h"
#include "app/tools/tool_framework.h"
#include "model/document/characters.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/edit/element_refs.h"
#include "model/edit/element_transform.h"
#include "model/edit/placed_bitmaps.h"
#include "model/edit/selection_queries.h"
#include "model/edit/zone_edges.h"
#include "model/hints/blue_zones.h"
#include "model/paths/comp_path.h"
#include "model/paths/cubic_path.h"
#include "model/paths/path_bounds.h"
#include "model/paths/path_messages.h"
#include "model/paths/point_types.h"
#include "model/tag_numbers.h"
#include "postscript/graphics/graphics_state.h"
#include "postscript/graphics/path_painting.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/atom.h"
#include "runtime/core/failure.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"
#include "runtime/numeric/rect_ops.h"
#include "runtime/numeric/xform.h"
#include "ui/framework/canvas/drawing_helpers.h"

namespace {

constexpr int kBitmapCornerMarker = 6;
constexpr int kBasepointMarker = 8;
// Metric lines are drawn this far along the other axis.
constexpr Fixed kLineReach = 1000 << 16;
// Preference 28: previews in a lighter grey.
constexpr int kPrefPreviewBorder = 28;
constexpr Fixed kPreviewGrey = 0x8000;
constexpr Fixed kPlainPreviewGrey = 0x4000;
// Merging pen: frames add to what is beneath.
constexpr int16_t kMergeDrawMode = 2;
constexpr Fixed kFramePixels = 3 << 16;

MarqueeHintsPreview& MarqueeHints() {
  static MarqueeHintsPreview preview = nullptr;
  return preview;
}

DraggedHintsPreview& HintsPreview() {
  static DraggedHintsPreview preview = nullptr;
  return preview;
}

DraggedZonesPreview& ZonesPreview() {
  static DraggedZonesPreview preview = nullptr;
  return preview;
}

void Unite(Rect& into, Rect r) {
  Rect out{};
  RectUnion(into, r, out);
  into = out;
}

// A point grown by the handle size, united into the area.
void Grow(Rect& area, Fixed x, Fixed y) {
  Rect dot{x, y, x, y};
  ui::framework::OutsetRectByHandle(dot);
  Unite(area, dot);
}

FixedPoint Mapped(const XformRecord& t, Fixed x, Fixed y) {
  FixedPoint p{};
  XformPoint(t, x, y, p);
  return p;
}

void DragLine(Rect& area, FixedPoint from, FixedPoint to, bool border) {
  DrawDragFrame(from, to, border);
  Grow(area, from.x, from.y);
  Grow(area, to.x, to.y);
}

// The zones belong to the font, which a preview must not change: their selected edges are
// moved on a copy of the zone list and drawn as lines across the view.
void DrawMovedZones(ObjRef character, Fixed dy, Rect& area) {
  const ObjRef font = CharFont(character);
  if (font == kNullObject || !TagKnown(font, kTagYZones)) return;
  const ObjRef zones = Retain(static_cast<ObjRef>(Send(TagObject(font, kTagYZones), kMsgClone)));
  WithCleanupOnFailure(
      [&] {
        ZoneArrayMoveSelected(zones, TagReal(font, kTagEm), dy);
        GraphicsStateScope saved;
        graphics::GSetGray(kPreviewGrey);
        graphics::GSetLineWidth(0);
        for (int32_t i = 0; i < ArrayGetCount(zones); ++i) {
          const BlueZoneRecord z = BlueZoneAt(zones, i);
          if (z.kind & kZoneEdgeTop) DragLine(area, {-kLineReach, z.high}, {kLineReach, z.high}, false);
          if (z.kind & kZoneEdgeBottom) DragLine(area, {-kLineReach, z.low}, {kLineReach, z.low}, false);
        }
      },
      [&] { Release(zones); });
  Release(zones);
}

// Which triples a drag of the outline moves.
struct OutlineMove {
  enum class Kind { kNone, kAll, kHandle, kTriple, kSelection } kind = Kind::kNone;
  int32_t index = -1;  // the dragged triple

  bool Moves(int32_t i, const PathTriple& t) const {
    switch (kind) {
      case Kind::kAll: return true;
      case Kind::kHandle:
      case Kind::kTriple: return i == index;
      case Kind::kSelection: return (t.on.flags & kPointSelected) != 0;
      case Kind::kNone: return false;
    }
    return false;
  }
};

OutlineMove MoveOf(int32_t kind, uint32_t code) {
  OutlineMove m;
  const bool path = KindIs(kind, kTagPath) || kind == OutlineAndBitsKind();
  if (kind == kElementAll || (path && (code & kCodeWholeOutline))) {
    m.kind = OutlineMove::Kind::kAll;
  } else if (kind == kElementSelection) {
    m.kind = OutlineMove::Kind::kSelection;
  } else if (path && !(code & kCodeItemIndex)) {
    m.index = static_cast<int32_t>(code & 0xFFFF);
    m.kind = CodePart(code) == kPartOnCurve ? OutlineMove::Kind::kTriple : OutlineMove::Kind::kHandle;
  }
  return m;
}

bool SamePlace(const PathTriple& a, const PathTriple& b) {
  return a.in.x == b.in.x && a.in.y == b.in.y && a.on.x == b.on.x && a.on.y == b.on.y && a.out.x == b.out.x &&
         a.out.y == b.out.y;
}

struct SegmentPreview {
  ObjRef original;
  ObjRef moved;
  OutlineMove move;
  bool marks;
  bool border;
  Rect* area;
  std::vector<bool> marked;
  int32_t last_end = -1;
  ObjRef last_path = kNullObject;
};

PathTriple TripleOf(ObjRef outline, int32_t i) {
  PathTriple t{};
  PathGetTriple(outline, i, t);
  return t;
}

// A segment is affected when one of its ends moves, or when an end whose handle follows its
// neighbour (a tangent point, an automatic handle) has that neighbour moving; or when the
// moved outline differs there anyway (handles refreshed by the move).
bool Affected(const SegmentWalkRecord& r, const SegmentPreview& p, const PathTriple& a, const PathTriple& b) {
  const OutlineMove& m = p.move;
  if (m.kind == OutlineMove::Kind::kNone) return false;
  if (m.Moves(r.current_index, r.current) || m.Moves(r.next_index, r.next)) return true;
  if (m.kind != OutlineMove::Kind::kHandle) {
    const bool first_follows = (r.current.on.flags & kPointTangent) || (r.current.in.flags & kHandleAutomatic);
    if (first_follows && r.has_previous) {
      const int32_t before = PathNextConnectedTriple(p.original, r.current_index, -1, nullptr);
      if (before >= 0 && m.Moves(before, r.previous)) return true;
    }
    const bool second_follows = (r.next.on.flags & kPointTangent) || (r.next.out.flags & kHandleAutomatic);
    if (second_follows && r.has_after_next) {
      const int32_t after = PathNextConnectedTriple(p.original, r.next_index, 1, nullptr);
      if (after >= 0 && m.Moves(after, r.after_next)) return true;
    }
  }
  return !SamePlace(a, r.current) || !SamePlace(b, r.next);
}

void MarkEnd(SegmentPreview& p, int32_t index, const PathTriple& t) {
  if (!p.marks || index < 0 || index >= static_cast<int32_t>(p.marked.size()) || p.marked[index]) return;
  if (!(t.on.flags & kPointSelected)) return;
  p.marked[index] = true;
  DrawTriple(t, index, p.border, p.area);
}

bool PreviewSegment(SegmentWalkRecord& r, void* data) {
  auto& p = *static_cast<SegmentPreview*>(data);
  if (r.next_index < 0) return false;
  const PathTriple a = TripleOf(p.moved, r.current_index);
  const PathTriple b = TripleOf(p.moved, r.next_index);
  if (!Affected(r, p, a, b)) return false;
  const bool fresh = p.last_end != r.current_index || p.last_path != r.path;
  SegmentToPath(a, b, fresh, p.area);
  p.last_end = r.next_index;
  p.last_path = r.path;
  MarkEnd(p, r.current_index, a);
  MarkEnd(p, r.next_index, b);
  return false;
}

struct ComponentPreview {
  int32_t kind;
  uint32_t code;
  bool marks;
  bool border;
  Rect* area;
};

bool PreviewComponent(ObjRef comp, int32_t position, void* data) {
  auto& c = *static_cast<ComponentPreview*>(data);
  const bool selected = (GetUserPathFlags(comp) & kUserPathSelected) != 0;
  const bool path = KindIs(c.kind, kTagPath) || c.kind == OutlineAndBitsKind();
  const bool takes_part = c.kind == kElementAll || (path && (c.code & kCodeWholeOutline)) ||
                          (c.kind == kElementSelection && selected) ||
                          (path && (c.code & kCodeItemIndex) && position == static_cast<int32_t>(c.code & 0x7FFF));
  if (!takes_part) return false;
  PathToCallbacks(comp);
  Rect box{};
  PathGetBBox(comp, box);
  if (!RectNormaliseEmpty(box)) Unite(*c.area, box);
  if (c.marks && selected) DrawComponentFrame(comp, nullptr, c.border, *c.area);
  return false;
}

struct UnselectedMarks {
  bool border;
  Rect* area;
};

bool MarkUnselected(TripleWalkRecord& r, void* data) {
  auto& u = *static_cast<UnselectedMarks*>(data);
  if (!(r.triple.on.flags & kPointSelected)) DrawTriple(r.triple, r.counter, u.border, u.area);
  return false;
}

void DrawFrameOf(ObjRef bitmap, const XformRecord& t, Rect& area) {
  Rect box = BitmapBox(bitmap);
  BitmapDrawFrame(box, &t, false);
  Unite(area, box);
}

}  // namespace

void SetDraggedHintsPreview(DraggedHintsPreview preview) { HintsPreview() = preview; }
void SetDraggedZonesPreview(DraggedZonesPreview preview) { ZonesPreview() = preview; }
void SetMarqueeHintsPreview(MarqueeHintsPreview preview) { MarqueeHints() = preview; }

void OutlineDragFeedback(ObjRef outline, int32_t kind, uint32_t code, const XformRecord& t, bool border, Rect& out) {
  out = kEmptyRect;
  if (outline == kNullObject) return;
  const bool marks = (code & kCodeSequenceOpen) == 0;
  const ObjRef moved = Retain(static_cast<ObjRef>(Send(outline, kMsgClone)));
  WithCleanupOnFailure(
      [&] {
        OutlineTransformElements(moved, kind == OutlineAndBitsKind() ? ElementKind(kTagPath) : kind, code, t);
        GraphicsStateScope saved;
        graphics::GNewPath();
        SegmentPreview segments{outline, moved, MoveOf(kind, code), marks, border, &out,
                                std::vector<bool>(static_cast<size_t>(std::max(0, PathCountTriples(moved))))};
        PathTripleSegForAll(outline, PreviewSegment, &segments);
        ComponentPreview components{kind, code, marks, border, &out};
        CharForAllCompsBack(moved, PreviewComponent, &components);
        graphics::GSetLineWidth(0);
        graphics::GSetGray(GetPref(kPrefPreviewBorder) != 0 ? kPreviewGrey : kPlainPreviewGrey);
        graphics::GStroke();
        if (marks && GetPref(kPrefShowPointsWhileDragging) != 0) {
          UnselectedMarks unselected{border, &out};
          PathTripleForAll(outline, MarkUnselected, &unselected);
        }
      },
      [&] { Release(moved); });
  Release(moved);
  if (!RectNormaliseEmpty(out)) ui::framework::OutsetRectByHandle(out);
}

void BitmapDrawFrame(Rect& rect, const XformRecord* t, bool diagonals) {
  FixedPoint c[4];
  XformRectCorners(t != nullptr ? *t : IdentityXform, rect, c);
  rect = kEmptyRect;
  for (const FixedPoint& p : c) RectExtendByPoint(rect, p.x, p.y);
  {
    GraphicsStateScope saved;
    graphics::GSetDrawMode(kMergeDrawMode);
    graphics::GSetLineWidth(PixelsToUser(kFramePixels).x);
    graphics::GSetGray(kPreviewGrey);
    graphics::GNewPath();
    graphics::GMoveTo(c[0].x, c[0].y);
    for (int k = 1; k < 4; ++k) graphics::GLineTo(c[k].x, c[k].y);
    graphics::GClosePath();
    if (diagonals) {
      graphics::GMoveTo(c[0].x, c[0].y);
      graphics::GLineTo(c[2].x, c[2].y);
      graphics::GMoveTo(c[1].x, c[1].y);
      graphics::GLineTo(c[3].x, c[3].y);
    }
    graphics::GStroke();
  }
  const Fixed grow = ToolHitTolerance(false) + kFixedOne;
  RectOutset(rect, grow, grow);
  for (const FixedPoint& p : c) DrawPointMarker(kBitmapCornerMarker, p.x, p.y, false);
}

void BitsDragFeedback(ObjRef bits, int32_t kind, uint32_t code, const XformRecord& t, Rect& out) {
  out = kEmptyRect;
  const int32_t n = bits != kNullObject ? MListSize(bits) : 0;
  const bool one = (KindIs(kind, kTagBits) || kind == OutlineAndBitsKind()) && (code & kCodeItemIndex);
  if (one) {
    const int32_t index = static_cast<int32_t>(code & 0x7FFF);
    const ObjRef b = index < n ? MListAt(bits, index) : kNullObject;
    if (b == kNullObject) return;
    TransformRecord corner{};
    corner.xf = t;
    if (CodePart(code) != kPartWholeItem) BitmapCornerTransform(b, CodePart(code), t, corner.xf);
    DrawFrameOf(b, corner.xf, out);
    return;
  }
  if (kind != kElementSelection && kind != kElementAll) return;
  for (int32_t i = 0; i < n; ++i) {
    const ObjRef b = MListAt(bits, i);
    if (b != kNullObject && (kind == kElementAll || BitmapSelected(b))) DrawFrameOf(b, t, out);
  }
}

void CharDragFeedback(ObjRef character, int32_t kind, uint32_t code, const XformRecord& t, bool border, Rect& out) {
  out = kEmptyRect;
  if (character == kNullObject) return;
  if (KindIs(kind, kTagBasePoint)) {
    FixedPoint base{};
    if (!TagDictGetPoint(character, kTagBasePoint, base)) return;
    const FixedPoint p = Mapped(t, base.x, base.y);
    DrawPointMarker(kBasepointMarker, p.x, p.y, border);
    Grow(out, p.x, p.y);
  } else if (KindIs(kind, kTagWidth)) {
    const Fixed x = std::max<Fixed>(0, Mapped(t, TagReal(character, kTagWidth), 0).x);
    DragLine(out, {x, -kLineReach}, {x, kLineReach}, border);
  } else if (KindIs(kind, kTagVertOrigin) || KindIs(kind, kTagVertWidth)) {
    const Fixed top = CharVertTop(character), bottom = CharVertBottom(character);
    const Fixed y = KindIs(kind, kTagVertOrigin) ? std::max(Mapped(t, 0, top).y, bottom)
                                                 : std::min(Mapped(t, 0, bottom).y, top);
    DragLine(out, {-kLineReach, y}, {kLineReach, y}, border);
  } else if (KindIs(kind, kTagGuidelines)) {
    if (const ObjRef guides = TagObjectIfKnown(character, kTagGuidelines)) {
      GLShowTransformed(guides, static_cast<int32_t>(code & 0xFFFF), t, out);
    }
  } else if (KindIs(kind, kTagYZones)) {
    if (ZonesPreview() != nullptr) {
      out = ZonesPreview()(character, t.ty, border);
    } else {
      DrawMovedZones(character, t.ty, out);
    }
  } else if (KindIs(kind, kTagHints)) {
    if (HintsPreview() != nullptr) out = HintsPreview()(character, {t.tx, t.ty});
  } else if (KindIs(kind, kTagBits)) {
    BitsDragFeedback(TagObjectIfKnown(character, kTagBits), kind, code, t, out);
  } else if (kind == kElementSelection || kind == kElementAll || KindIs(kind, kTagPath) ||
             kind == OutlineAndBitsKind()) {
    OutlineDragFeedback(TagObjectIfKnown(character, kTagPath), kind, code, t, border, out);
    // A drag of everything previews the outline alone.
    if (kind == kElementSelection || kind == OutlineAndBitsKind()) {
      Rect frames = kEmptyRect;
      BitsDragFeedback(TagObjectIfKnown(character, kTagBits), kind, code, t, frames);
      Unite(out, frames);
    }
  }
}

void BitsMarqueePreview(ObjRef bits, const Rect& marquee, bool toggle, Rect& out) {
  out = kEmptyRect;
  for (int32_t i = bits != kNullObject ? MListSize(bits) - 1 : -1; i >= 0; --i) {
    const ObjRef b = MListAt(bits, i);
    if (b == kNullObject) continue;
    Rect box = BitmapBox(b);
    const bool was = BitmapSelected(b);
    const bool inside = RectContainsRect(marquee, box);
    const bool will = inside ? (toggle ? !was : true) : (toggle && was);
    if (will != was) Unite(out, box);
    if (will) {
      BitmapDrawFrame(box, nullptr, false);
      Unite(out, box);
    }
  }
}

void BitsDrawSelectedFrames(ObjRef bits, Rect& out) {
  out = kEmptyRect;
  for (int32_t i = 0, n = bits != kNullObject ? MListSize(bits) : 0; i < n; ++i) {
    const ObjRef b = MListAt(bits, i);
    if (b != kNullObject && BitmapSelected(b)) DrawFrameOf(b, IdentityXform, out);
  }
}

void CharMarqueePreview(ObjRef character, const Rect& marquee, bool toggle, bool border, Rect& out) {
  out = kEmptyRect;
  if (const ObjRef path = TagObjectIfKnown(character, kTagPath)) {
    Rect drawn = kEmptyRect;
    PathMarqueePreview(path, marquee, toggle, border, drawn);
    Unite(out, drawn);
  }
  if (const ObjRef bits = TagObjectIfKnown(character, kTagBits)) {
    Rect drawn = kEmptyRect;
    BitsMarqueePreview(bits, marquee, toggle, drawn);
    Unite(out, drawn);
  }
  if (MarqueeHints() != nullptr && TagObjectIfKnown(character, kTagHints) != kNullObject) {
    Unite(out, MarqueeHints()(character, marquee, toggle));
  }
}

void CharDrawAllMarks(ObjRef character, bool border, Rect& out) {
  out = kEmptyRect;
  FixedPoint base{};
  if (TagKnown(character, kTagBasePoint) && TagDictGetPoint(character, kTagBasePoint, base)) {
    DrawPointMarker(kBasepointMarker, base.x, base.y, border);
    Grow(out, base.x, base.y);
  }
  if (const ObjRef path = TagObjectIfKnown(character, kTagPath)) {
    Rect drawn = kEmptyRect;
    DrawPathMarks(path, border, drawn);
    Unite(out, drawn);
  }
  Rect frames = kEmptyRect;
  BitsDrawSelectedFrames(TagObjectIfKnown(character, kTagBits), frames);
  Unite(out, frames);
}
