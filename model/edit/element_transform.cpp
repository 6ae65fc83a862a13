/*
 * Applies one transform to the elements of an edit copy that a kind and code name.
 * CharTransformElements runs through the element types in turn, the outline first, because whether
 * the hints go along depends on which of its points moved. Outline work goes to the whole outline,
 * one component, one triple or the selection. Metric lines are mapped as points, clamped, and
 * stored as values only when they differ; the zones are the exception that is changed on the font
 * and not on the copy.
 */
#include "model/edit/element_transform.h"

#include <algorithm>

#include "model/document/characters.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/edit/component_geometry.h"
#include "model/edit/element_refs.h"
#include "model/edit/hint_markers.h"
#include "model/edit/placed_bitmaps.h"
#include "model/edit/selection_queries.h"
#include "model/edit/zone_edges.h"
#include "model/paths/comp_path.h"
#include "model/paths/cubic_path.h"
#include "model/paths/path_messages.h"
#include "model/paths/point_types.h"
#include "model/tag_numbers.h"
#include "runtime/collections/mlist.h"
#include "runtime/core/message_numbers.h"
#include "runtime/numeric/xform.h"

namespace {

void MovePoint(const XformRecord& t, PathPoint& p) {
  FixedPoint q{};
  XformPoint(t, p.x, p.y, q);
  p.x = q.x;
  p.y = q.y;
}

void MoveWholeTriple(const XformRecord& t, PathTriple& triple) {
  MovePoint(t, triple.in);
  MovePoint(t, triple.on);
  MovePoint(t, triple.out);
}

bool Coincide(const PathTriple& t) {
  return t.in.x == t.on.x && t.in.y == t.on.y && t.out.x == t.on.x && t.out.y == t.on.y;
}

// An index outside the outline is ignored. The on-curve part carries both handles with it, while
// any other part goes through MoveTriplePart, which gets the flag byte of the code as its
// constraints.
void TransformOneTriple(ObjRef outline, int32_t index, uint8_t part, uint32_t code, const XformRecord& t) {
  if (index < 0 || index >= PathCountTriples(outline)) return;
  PathTriple triple{};
  PathGetTriple(outline, index, triple);
  if (part == kPartOnCurve) {
    MoveWholeTriple(t, triple);
  } else {
    PathTriple moved = triple;
    MoveTriplePart(outline, &triple, index, part, CodeFlags(code), &t, moved, false);
    triple = moved;
  }
  // The first drag of a point whose handles were being pulled out ends that state; a point
  // whose handles have collapsed onto it becomes a corner.
  if (triple.on.flags & kPointPullingHandles) {
    triple.on.flags &= ~kPointPullingHandles;
    if (Coincide(triple)) triple.on.flags = (triple.on.flags & ~(kPointCurve | kPointPullingHandles)) | kPointCorner;
  }
  PathSetTriple(outline, index, triple);
}

struct SelectionMove {
  const XformRecord* transform;
};

// Answers false even after a move, so that the walk goes on to the remaining selected triples;
// only the moved ones are marked changed.
bool MoveSelectedTriple(TripleWalkRecord& r, void* data) {
  if ((r.triple.on.flags & kPointSelected) == 0) return false;
  MoveWholeTriple(*static_cast<SelectionMove*>(data)->transform, r.triple);
  r.changed = 1;
  return false;
}

void TransformSelection(ObjRef outline, const XformRecord& t) {
  SelectionMove move{&t};
  PathTripleForAll(outline, MoveSelectedTriple, &move);
  // Selected components move as wholes, by the flag on the component itself. The transform loses
  // its const only to pass through the untyped data pointer; the callback reads it as const again.
  CharForAllCompsBack(outline, [](ObjRef comp, int32_t, void* data) {
    if (GetUserPathFlags(comp) & kUserPathSelected) PathTransform(comp, *static_cast<const XformRecord*>(data));
    return false;
  }, const_cast<XformRecord*>(&t));
}

FixedPoint Mapped(const XformRecord& t, Fixed x, Fixed y) {
  FixedPoint p{};
  XformPoint(t, x, y, p);
  return p;
}

bool Includes(int32_t kind, uint16_t tag) { return kind == kElementAll || KindIs(kind, tag); }

// The vertical origin line moves with the bottom of the vertical metrics kept in place.
void MoveVerticalOrigin(ObjRef copy, int32_t kind, const XformRecord& t) {
  const Fixed top = CharVertTop(copy);
  // The line may be dragged down to the bottom of the metrics but no further.
  const Fixed y = std::max(Mapped(t, 0, top).y, CharVertBottom(copy));
  // Only a kind that names the origin itself gets past this test; kElementAll stops here.
  if (!KindIs(kind, kTagVertOrigin) || y == top) return;
  const ObjRef font = CharFont(copy);
  const Fixed ascent = font != kNullObject ? TagReal(font, kTagAscent) : 0;
  const Fixed origin = TagReal(copy, kTagVertOrigin);
  // The width grows by as much as the origin rises, which holds the bottom still. With ascent 800,
  // origin 0, width 100 and y 850, the width becomes 150 and the origin 50, so origin less width
  // stays -100.
  PutReal(copy, kTagVertWidth, 0, TagReal(copy, kTagVertWidth) + y - ascent - origin);
  PutReal(copy, kTagVertOrigin, 0, y - ascent);
}

// The advance is stored as a width, so the line's new height is turned back into one: with origin
// 0, descent 200 and y -300 it is 0 - 200 + 300 = 100. The minimum keeps the line from rising
// above the top.
void MoveVerticalAdvance(ObjRef copy, const XformRecord& t) {
  const Fixed bottom = CharVertBottom(copy);
  const Fixed y = std::min(Mapped(t, 0, bottom).y, CharVertTop(copy));
  if (y == bottom) return;
  const ObjRef font = CharFont(copy);
  const Fixed descent = font != kNullObject ? TagReal(font, kTagDescent) : 0;
  PutReal(copy, kTagVertWidth, 0, TagReal(copy, kTagVertOrigin) - descent - y);
}

}  // namespace

bool OutlineTransformElements(ObjRef outline, int32_t kind, uint32_t code, const XformRecord& t,
                              CubicPointsSeen* seen) {
  // The whole outline is tested before the item bit, and its call refreshes the handles itself,
  // hence the early return past the refresh below.
  if (kind == kElementAll || (KindIs(kind, kTagPath) && (code & kCodeWholeOutline))) {
    return OutlineTransformAndRefresh(outline, t, seen);
  }
  if (kind != kElementSelection) {
    if (code & kCodeItemIndex) {
      // The low 15 bits are the component's index: code 0x00048002 is component 2 as a whole, with
      // part 4.
      const ObjRef comp = OutlineComponentAt(outline, static_cast<int32_t>(code & 0x7FFF));
      if (comp != kNullObject) {
        TransformRecord corner{};
        corner.xf = t;
        if (CodePart(code) != kPartWholeItem) ComponentCornerTransform(comp, CodePart(code), t, corner.xf);
        PathTransform(comp, corner.xf);
      }
    } else {
      TransformOneTriple(outline, static_cast<int32_t>(code & 0xFFFF), CodePart(code), code, t);
    }
  } else {
    TransformSelection(outline, t);
  }
  // False tells the caller that the contours were not examined, so that HintsFollowOutline takes
  // its general path.
  OutlineRefreshHandles(outline);
  return false;
}

bool HintsFollowOutline(ObjRef outline, bool contours_alone, const CubicPointsSeen& look, bool has_hints) {
  // Hints follow the outline when every point of it moved. Neither walk changes anything; over
  // contours alone neither can fail either, so there the one that mostly stops at the first
  // triple goes first (or the look the transform took answers it) and the count is taken
  // only when needed.
  if (contours_alone) {
    // The look counts only if it was taken of this very outline. The count guards against an empty
    // outline, where no point has moved.
    const bool all_selected = look.outline == outline ? look.all_selected : PathAllSelected(outline);
    return has_hints && all_selected && PathCountTriples(outline) > 0;
  }
  // Here a walk may fail, so the count is taken first and whether or not there are hints.
  const int32_t triples = PathCountTriples(outline);
  return has_hints && triples > 0 && PathAllSelected(outline);
}

bool CharTransformElements(ObjRef copy, int32_t kind, uint32_t code, const XformRecord& t,
                           CubicPointsSeen* seen) {
  bool hints_moved = false;
  const bool all = kind == kElementAll;
  const bool outline_and_bits = kind == OutlineAndBitsKind();
  const ObjRef outline = TagObjectIfKnown(copy, kTagPath);
  if ((all || kind == kElementSelection || KindIs(kind, kTagPath) || outline_and_bits) && outline != kNullObject) {
    CubicPointsSeen own_look;
    CubicPointsSeen& look = seen != nullptr ? *seen : own_look;
    // The combined kind is a sum of two names and matches no single tag, so the outline, and the
    // bitmaps further down, are each given their own name.
    const bool contours_alone =
        OutlineTransformElements(outline, outline_and_bits ? ElementKind(kTagPath) : kind, code, t, &look);
    const ObjRef hints = TagObjectIfKnown(copy, kTagHints);
    const bool all_moved = HintsFollowOutline(outline, contours_alone, look, hints != kNullObject);
    if (all_moved && RespondsTo(hints, kMsgTransform)) {
      Send(hints, kMsgTransform, &t);
      hints_moved = true;
    }
  }
  const ObjRef bits = TagObjectIfKnown(copy, kTagBits);
  if (bits != kNullObject && (all || kind == kElementSelection || KindIs(kind, kTagBits) || outline_and_bits)) {
    BitsTransformElements(bits, outline_and_bits ? ElementKind(kTagBits) : kind, code, t);
  }
  if (Includes(kind, kTagGuidelines)) {
    if (const ObjRef guides = TagObjectIfKnown(copy, kTagGuidelines)) {
      Send(guides, kMsgGLTransform, static_cast<int32_t>(code & 0xFFFF), &t);
    }
  }
  FixedPoint base{};
  // A copy without a basepoint is not given one.
  if (Includes(kind, kTagBasePoint) && TagDictGetPoint(copy, kTagBasePoint, base)) {
    TagDictPutPoint(copy, kTagBasePoint, 0, Mapped(t, base.x, base.y));
  }
  if (Includes(kind, kTagWidth)) {
    const Fixed width = TagReal(copy, kTagWidth);
    // Only the mapped x counts: a width of 600 moved by -700 becomes 0, not -100.
    const Fixed moved = std::max<Fixed>(0, Mapped(t, width, 0).x);
    if (moved != width) PutReal(copy, kTagWidth, 0, moved);
  }
  if (Includes(kind, kTagVertOrigin)) MoveVerticalOrigin(copy, kind, t);
  if (Includes(kind, kTagVertWidth)) MoveVerticalAdvance(copy, t);
  // The zones belong to the font: they move there directly.
  if (KindIs(kind, kTagYZones)) ZonesMoveSelected(CharFont(copy), t.ty);
  // A code naming one hint's direction mark reverses that hint; otherwise the selected
  // markers are dragged.
  if (Includes(kind, kTagHints)) {
    // The whole flag byte must match; with any other flag set beside it the code drags the markers
    // instead.
    if (CodeFlags(code) == kHintHitEdge) {
      FlipCharHint(copy, CodePart(code), static_cast<int32_t>(code & 0xFFFF));
    } else {
      DragHintMarkers(copy, t.tx, t.ty);
    }
  }
  return hints_moved;
}
