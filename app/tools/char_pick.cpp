/*
 * Finds the element of a character under a click or in a marquee, changing the selection as it
 * searches. CharPointsHit wraps CharPickElement, which tries the outline first, then bitmaps,
 * metrics, guidelines, hints and zone edges. Within the outline, CharForAllTriples tries points
 * and handles, then components, then segments, then the filled inside, each step only when those
 * before it hit nothing. These steps share one Pick, whose rectangle shrinks as nearer points are
 * found.
 */
#include "app/tools/char_pick.h"

#include <cstdlib>
#include <optional>

#include "app/facts/app_facts.h"
#include "app/facts/fact_names.h"
#include "app/tools/bits_pick.h"
#include "app/tools/drawing_helpers.h"
#include "app/tools/point_marks.h"
#include "app/tools/tool_framework.h"
#include "model/document/characters.h"
#include "model/document/path_helpers.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/document/tag_values.h"
#include "model/edit/component_geometry.h"
#include "model/edit/hint_markers.h"
#include "model/edit/selection_queries.h"
#include "model/edit/zone_edges.h"
#include "model/paths/path_bounds.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "postscript/graphics/graphics_state.h"
#include "postscript/graphics/path_painting.h"
#include "postscript/graphics/shapes.h"
#include "runtime/core/message_numbers.h"
#include "runtime/core/preferences.h"
#include "runtime/numeric/em_units.h"
#include "runtime/numeric/rect_ops.h"

namespace {

constexpr int32_t kNoHit = -1;
constexpr uint16_t kSegmentContour = 0xFFFF;  // a double-clicked segment: its whole contour

// The state of one outline pick. `last_hit` alone tells whether something was hit: toggling an
// element off is a hit that sets no `ref`.
struct Pick {
  Rect area;
  ElementRef ref;
  ObjRef outline;
  // Points already selected when WalkPoints reached them. SegmentHit reads it only after a walk
  // without a hit, which has passed all the points.
  int32_t selected_met = 0;
  int32_t last_hit = kNoHit;
  int16_t mode;
  uint16_t elements;
  bool toggle;
  bool handles_first;
  bool changed = false;  // the last point hit changed its selection
  bool stop = false;
};

// The borders count as inside. ShrinkOnto relies on this: a later point exactly as near as the
// last one still matches and replaces it.
bool Inside(const Rect& r, Fixed x, Fixed y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

FixedPoint Centre(const Rect& r) {
  return {static_cast<Fixed>((int64_t{r.left} + r.right) / 2), static_cast<Fixed>((int64_t{r.top} + r.bottom) / 2)};
}

// The rectangle keeps its centre and shrinks so that the point lies on its border: a later
// point must be at least as close on both axes to win.
void ShrinkOnto(Rect& r, Fixed x, Fixed y) {
  // For example, a rectangle from (0, 0) to (10, 10) and a point (7, 6) give the centre (5, 5) and
  // distances 2 and 1, so the new rectangle runs from (3, 4) to (7, 6). A point at (6, 7) is then
  // outside, being 2 away vertically.
  const FixedPoint c = Centre(r);
  const Fixed dx = static_cast<Fixed>(std::llabs(int64_t{x} - c.x));
  const Fixed dy = static_cast<Fixed>(std::llabs(int64_t{y} - c.y));
  r = {c.x - dx, c.y - dy, c.x + dx, c.y + dy};
}

bool Small(const Rect& r) {
  // Compares the mean of width and height with the ratio: 4 by 2 counts as 3. Once this holds,
  // WalkPoints stops and leaves the remaining points untested.
  return (int64_t{r.right} - r.left + int64_t{r.bottom} - r.top) / 2 <= GetFontUnitsRatio();
}

bool Selected(const PathPoint& p) { return (p.flags & kPointSelected) != 0; }

void SetTripleSelected(ObjRef outline, int32_t index, bool on) {
  PathTriple t{};
  PathGetTriple(outline, index, t);
  // A triple already in the wanted state is not written back. Only the on-curve point carries the
  // selection; the handles' flags stay as they are.
  if (Selected(t.on) == on) return;
  t.on.flags = on ? t.on.flags | kPointSelected : t.on.flags & ~kPointSelected;
  PathSetTriple(outline, index, t);
}

void SetAllTriples(ObjRef path, bool on) {
  for (int32_t i = 0, n = PathCountTriples(path); i < n; ++i) SetTripleSelected(path, i, on);
}

void SetComponentSelected(ObjRef comp, bool on) {
  const uint32_t flags = GetUserPathFlags(comp);
  Send(comp, kMsgSetUserPathFlags, static_cast<int32_t>(on ? flags | kUserPathSelected : flags & ~kUserPathSelected));
}

bool ComponentSelected(ObjRef comp) { return (GetUserPathFlags(comp) & kUserPathSelected) != 0; }

// The inner lambda captures nothing, so it can serve as a plain callback; the routine itself
// travels through the data pointer. A routine answers false to go on and true at a hit.
template <class Routine>
void ForEachComponentBack(ObjRef outline, Routine&& routine) {
  CharForAllCompsBack(outline, [](ObjRef comp, int32_t position, void* data) {
    return (*static_cast<Routine*>(data))(comp, position);
  }, &routine);
}

// The contour holding triple `index` gets every point selected.
void SelectContourOf(ObjRef outline, int32_t index) {
  const ObjRef contour = PathFindTripleOwner(outline, index);
  if (contour != kNullObject) SetAllTriples(contour, true);
}

// Without toggle the marquee replaces the selection, clearing what lies outside; with toggle it
// flips what lies inside and leaves the rest alone. `last_hit` is not set, so CharPickElement
// carries on with the bitmaps and the other elements.
void Marquee(Pick& p) {
  for (int32_t i = 0, n = PathCountTriples(p.outline); i < n; ++i) {
    PathTriple t{};
    PathGetTriple(p.outline, i, t);
    const bool inside = Inside(p.area, t.on.x, t.on.y);
    if (inside) {
      SetTripleSelected(p.outline, i, p.toggle ? !Selected(t.on) : true);
    } else if (!p.toggle) {
      SetTripleSelected(p.outline, i, false);
    }
  }
  ForEachComponentBack(p.outline, [&](ObjRef comp, int32_t) {
    Rect box{};
    PathGetBBox(comp, box);
    if (RectContainsRect(p.area, box)) {
      SetComponentSelected(comp, p.toggle ? !ComponentSelected(comp) : true);
    } else if (!p.toggle) {
      SetComponentSelected(comp, false);
    }
    return false;
  });
}

// The incoming, then the outgoing handle of a selected point.
bool HandleHit(Pick& p, const PathTriple& t, int32_t index) {
  const PathPoint* handles[2] = {&t.in, &t.out};
  for (int h = 0; h < 2; ++h) {
    if (!Inside(p.area, handles[h]->x, handles[h]->y)) continue;
    // The incoming handle wins when both lie in the rectangle, even if the outgoing one is nearer.
    ShrinkOnto(p.area, handles[h]->x, handles[h]->y);
    p.ref = {ElementKind(kTagPath), static_cast<uint16_t>(index), static_cast<uint8_t>(h == 0 ? kPartIncoming : kPartOutgoing), 0};
    p.last_hit = index;
    p.stop = Small(p.area);
    return true;
  }
  return false;
}

void PointHit(Pick& p, const PathTriple& t, int32_t index) {
  // An earlier point that this nearer one beats gets its selection back.
  if (KindIs(p.ref.kind, kTagPath) && p.ref.part == kPartOnCurve && p.changed) {
    PathTriple earlier{};
    PathGetTriple(p.outline, p.ref.index, earlier);
    // A plain click can only have switched the point on, so it is switched off; a toggle is undone
    // by flipping once more.
    SetTripleSelected(p.outline, p.ref.index, p.toggle ? !Selected(earlier.on) : false);
  }
  const bool was = Selected(t.on);
  const bool now = p.toggle ? !was : true;
  SetTripleSelected(p.outline, index, now);
  p.changed = now != was;
  if (now) p.ref = {ElementKind(kTagPath), static_cast<uint16_t>(index), kPartOnCurve, 0};
  // Set even when the point was toggled off, so that components and segments are not tried after
  // it.
  p.last_hit = index;
  ShrinkOnto(p.area, t.on.x, t.on.y);
  p.stop = Small(p.area);
}

void WalkPoints(Pick& p) {
  for (int32_t i = 0, n = PathCountTriples(p.outline); i < n && !p.stop; ++i) {
    PathTriple t{};
    PathGetTriple(p.outline, i, t);
    // Read before PointHit can change it. Handles are tested only on points that were already
    // selected, before or after the point itself as `handles_first` says.
    const bool selected = Selected(t.on);
    if (selected) ++p.selected_met;
    if (p.mode == kPickSelectedOnly && !selected) continue;
    if (p.handles_first && selected && HandleHit(p, t, i)) continue;
    if (Inside(p.area, t.on.x, t.on.y)) {
      PointHit(p, t, i);
    } else if (!p.handles_first && selected) {
      HandleHit(p, t, i);
    }
  }
}

// The path laid as the current path with the tool tolerance as its line width.
template <class Test>
bool TestLaidPath(ObjRef path, Test&& test) {
  GraphicsStateScope saved;
  // A stroke reaches half its line width to either side of the path, so the width set here decides
  // how far from the line GInStroke still accepts a point.
  graphics::GSetLineWidth(ToolHitTolerance(true));
  graphics::GNewPath();
  PathToCallbacks(path);
  return test();
}

void WalkComponents(Pick& p) {
  const FixedPoint c = Centre(p.area);
  ForEachComponentBack(p.outline, [&](ObjRef comp, int32_t position) {
    if (p.mode == kPickSelectedOnly && !ComponentSelected(comp)) return false;
    // Also means that no corner has been found yet: the corner loop ends as soon as it changes,
    // and the fill or stroke test is needed only while it stands.
    int part = kPartWholeItem;
    FixedPoint corners[4];
    if (ComponentCorners(comp, corners)) {
      for (int k = 0; k < 4 && part == kPartWholeItem; ++k) {
        if (Inside(p.area, corners[k].x, corners[k].y)) part = k;
      }
    }
    if (part == kPartWholeItem && !TestLaidPath(comp, [&] {
          return (p.elements & kPickInsideFill) ? graphics::GPointInPath(c.x, c.y) : graphics::GInStroke(c.x, c.y);
        })) {
      return false;
    }
    const bool now = p.toggle ? !ComponentSelected(comp) : true;
    SetComponentSelected(comp, now);
    // The added bit marks a component's position, so that CharForAllTriples does not take it for
    // the number of a point.
    const uint16_t index = static_cast<uint16_t>(position | kCodeItemIndex);
    if (now) p.ref = {ElementKind(kTagPath), index, static_cast<uint8_t>(part), 0};
    p.last_hit = index;
    return true;
  });
}

// Answers whether the segment search ran.
bool SegmentHit(Pick& p) {
  // A false answer also keeps the caller from trying InsideHit.
  if (GetPref(kPrefClickOnPath) == 0) return false;
  FixedPoint at = Centre(p.area);
  int32_t index = kNoHit;
  uint32_t flags = kHitSelectSegment;
  if (p.toggle) flags |= kHitToggleSegment;
  if (p.mode == kPickSelectedOnly) flags |= kHitSelectedOnly;
  PathSegmentHit(p.outline, at, &index, nullptr, ToolHitTolerance(true), flags);
  // The search ran but met nothing; `last_hit` stays at kNoHit, which lets the caller go on to
  // InsideHit.
  if (index < 0) return true;
  uint8_t ref_flags = 0;
  uint16_t ref_index = static_cast<uint16_t>(index);
  if (p.mode == kPickDoubleClick) {
    ref_flags = kElementMovesWhole;
    SelectContourOf(p.outline, index);
    ref_index = kSegmentContour;
  } else if ((p.mode == kPickClick && p.selected_met < 2) || (p.mode == kPickSelectedOnly && p.selected_met < 3)) {
    // The count dates from before PathSegmentHit changed the selection. A click with one point
    // selected refers to the segment; with two the flag stays clear and the reference is to the
    // selection. For kPickSelectedOnly the limit is one higher.
    ref_flags = kElementSegment;
  }
  p.ref = {kElementSelection, ref_index, 0, ref_flags};
  p.last_hit = index;
  return true;
}

void InsideHit(Pick& p) {
  const FixedPoint c = Centre(p.area);
  if (!TestLaidPath(p.outline, [&] { return graphics::GPointInPath(c.x, c.y); })) return;
  SetAllTriples(p.outline, true);
  p.ref = {kElementSelection, 0, 0, 0};
  // Any value but kNoHit would do; it only reports the hit.
  p.last_hit = 0;
}

// The current font's em scaling for the pick's "small rectangle" rule.
struct FontScaling {
  FontScaling() {
    const ObjRef font = app::facts::PeekAppFact(app::facts::FactName(app::facts::Fact::kFont));
    if (font != kNullObject && TagKnown(font, kTagEm) && TagKnown(font, kTagUserEm)) {
      scope.emplace(TagReal(font, kTagEm), TagReal(font, kTagUserEm));
    }
  }
  // Stays empty without a current font or when either em is missing. Otherwise it lives as long as
  // this object, which CharForAllTriples holds until it returns.
  std::optional<EmUnitScope> scope;
};

bool Between(Fixed v, Fixed a, Fixed b) { return v >= a && v <= b; }

}  // namespace

bool CharForAllTriples(ObjRef outline, const Rect& area, uint32_t modifiers, int16_t mode, uint16_t elements,
                       ElementRef& out) {
  out = ElementRef{};
  if (outline == kNullObject) return false;
  if (mode <= kPickSelectAll) {
    // These modes touch points and components alike and answer false, so CharPickElement passes
    // the same mode on to the bitmaps.
    SetAllTriples(outline, mode == kPickSelectAll);
    ForEachComponentBack(outline, [&](ObjRef comp, int32_t) {
      SetComponentSelected(comp, mode == kPickSelectAll);
      return false;
    });
    return false;
  }
  if (mode > kPickSelectedOnly) return false;
  FontScaling scaling;
  Pick p{area, ElementRef{}, outline, 0, kNoHit, mode, elements, (modifiers & kPickToggle) != 0,
         (modifiers & kPickHandlesFirst) != 0};
  if (mode == kPickMarquee) {
    Marquee(p);
  } else {
    WalkPoints(p);
    if (p.last_hit == kNoHit) WalkComponents(p);
    // `last_hit` is tested on both sides of SegmentHit because that call may set it.
    if (p.last_hit == kNoHit && SegmentHit(p) && p.last_hit == kNoHit && mode == kPickClick &&
        (elements & kPickInsideFill)) {
      InsideHit(p);
    }
    // A component's index is not a point number, so only a hit on a point or handle extends to its
    // contour.
    if (mode == kPickDoubleClick && KindIs(p.ref.kind, kTagPath) && !(p.ref.index & kCodeItemIndex)) {
      SelectContourOf(outline, p.ref.index);
    }
  }
  out = p.ref;
  // The whole element moves when a component's body or an on-curve point was hit; a component's
  // corner or a handle leaves the flag clear.
  const bool whole_item = (p.ref.index & kCodeItemIndex) && p.ref.part == kPartWholeItem;
  const bool whole_triple = !(p.ref.index & kCodeItemIndex) && p.ref.part == kPartOnCurve;
  if (KindIs(out.kind, kTagPath) && (whole_item || whole_triple)) out.flags |= kElementMovesWhole;
  return p.last_hit != kNoHit;
}

bool CharPickElement(ObjRef character, const Rect& area, uint32_t modifiers, int16_t mode, uint16_t elements,
                     ElementRef& out) {
  const ObjRef outline = TagKnown(character, kTagPath) ? TagObject(character, kTagPath) : kNullObject;
  // Also clears `out`, so the later steps start from an empty reference, and accepts a character
  // without an outline.
  if (CharForAllTriples(outline, area, modifiers, mode, elements, out)) return true;
  const ObjRef bits = TagKnown(character, kTagBits) ? TagObject(character, kTagBits) : kNullObject;
  if (bits != kNullObject && BitsPick(bits, area, modifiers, mode, out)) return true;
  // kPickSelectedOnly ends here too: it looks at the outline and bitmaps only.
  if (mode < kPickClick || mode > kPickMarquee) return false;
  auto metric = [&](uint16_t tag) {
    out = {ElementKind(tag), 0, 0, 0};
    return true;
  };
  FixedPoint base{};
  if (mode != kPickMarquee && TagDictGetPoint(character, kTagBasePoint, base) && Inside(area, base.x, base.y)) {
    return metric(kTagBasePoint);
  }
  if ((elements & kPickWidthLine) && Between(TagReal(character, kTagWidth), area.left, area.right)) {
    return metric(kTagWidth);
  }
  if (GetPref(kPrefVerticalMetrics) != 0 && (elements & kPickVerticalMetrics)) {
    if (Between(CharVertTop(character), area.top, area.bottom)) return metric(kTagVertOrigin);
    if (Between(CharVertBottom(character), area.top, area.bottom)) return metric(kTagVertWidth);
  }
  const ObjRef guides = TagKnown(character, kTagGuidelines) ? TagObject(character, kTagGuidelines) : kNullObject;
  uint16_t guide = 0;
  if (guides != kNullObject && Send(guides, kMsgGLPick, &area, &guide) != 0) {
    out = {ElementKind(kTagGuidelines), guide, 0, 0};
    return true;
  }
  bool hit = false;
  if ((elements & kPickHints) && TagKnown(character, kTagHints)) {
    HintHit hint;
    if (SelectHintsInRect(character, area, (modifiers & kPickToggle) ? kHintSelectExtend : 0, &hint)) {
      out = {ElementKind(kTagHints), hint.index, hint.type, hint.flags};
      hit = true;
    }
  }
  if (elements & kPickZoneEdges) {
    ElementRef zone;
    // ZonesPick comes first in the test so that it runs even after a hint was hit; the hint then
    // keeps its place in `out`.
    if (ZonesPick(character, area, modifiers, zone) && !hit) {
      out = zone;
      hit = true;
    }
  }
  return hit;
}

bool CharPointsHit(ObjRef character, HitQuery& query, uint32_t modifiers, int16_t mode, uint16_t elements) {
  ElementRef ref;
  const bool hit = CharPickElement(character, query.area, modifiers, mode, elements, ref);
  // Written on a miss as well, so the query does not keep the result of an earlier pick.
  query.kind = ref.kind;
  query.detail = ElementCodeOf(ref);
  return hit;
}
