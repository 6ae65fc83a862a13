/*
 * Sums up what is selected in a character, by kind, with an extent for each kind and for all
 * together. SelectionGetInfo clears the record, runs the counter of each kind asked for, then
 * joins the extents and adds the counters. ZonesCountSelected is its counter for zones, which
 * works on the font's zone list and measures markers beside the glyph rather than the zones
 * themselves.
 */
#include "model/edit/selection_info.h"

#include <algorithm>

#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/edit/hint_markers.h"
#include "model/edit/placed_bitmaps.h"
#include "model/edit/selection_queries.h"
#include "model/hints/blue_zones.h"
#include "model/hints/char_hints.h"
#include "model/hints/hint_lists.h"
#include "model/tag_numbers.h"
#include "postscript/graphics/graphics_state.h"
#include "runtime/core/atom.h"
#include "runtime/numeric/rect_ops.h"

namespace {

// Bits of a zone's flags word.
constexpr uint32_t kZoneTopSelected = 0x4;
constexpr uint32_t kZoneBottomSelected = 0x8;

// The markers of the zones stand this many device pixels left of the glyph, odd zones twice.
constexpr Fixed kZoneMarkerPixels = 16 << 16;

// An empty operand leaves the other as it is.
void Unite(Rect& into, Rect r) {
  Rect out{};
  RectUnion(into, r, out);
  into = out;
}

}  // namespace

int32_t ZonesCountSelected(ObjRef character, Rect* out, uint32_t which) {
  if (out != nullptr) *out = kEmptyRect;
  const ObjRef font = TagObjectIfKnown(character, kTagFont);
  const ObjRef zones = TagObjectIfKnown(font, kTagYZones);
  if (zones == kNullObject) return 0;
  FixedPoint step{};
  if (out != nullptr) graphics::GITransformDistance(kZoneMarkerPixels, 0, step);
  Rect box = kEmptyRect;
  CharGetBBox(character, &box);
  // Markers start left of both the origin and the glyph. With box.left = -20 and a step of 8 the
  // base is -28, so even zones stand at -28 and odd ones at -36. An empty box counts as left edge
  // 0, since its own coordinates mean nothing.
  const Fixed base = (RectNormaliseEmpty(box) ? 0 : std::min<Fixed>(0, box.left)) - step.x;
  int32_t count = 0;
  const bool all = (which & kCountAllZones) != 0;
  for (int32_t i = 0; i < ArrayGetCount(zones); ++i) {
    const BlueZoneRecord zone = BlueZoneAt(zones, i);
    const bool top = (zone.kind & kZoneTopSelected) != 0 || all;
    const bool bottom = (zone.kind & kZoneBottomSelected) != 0 || all;
    if (!top && !bottom) continue;
    // A zone counts once even when both of its edges are selected; the extent below takes in each
    // edge separately.
    ++count;
    if (out == nullptr) continue;
    const Fixed x = (i & 1) ? base - step.x : base;
    if (top) RectExtendByPoint(*out, x, zone.high);
    if (bottom) RectExtendByPoint(*out, x, zone.low);
  }
  return count;
}

int32_t SelectionGetInfo(ObjRef character, SelectionInfo* info, uint32_t which) {
  SelectionInfo local;
  SelectionInfo& s = info != nullptr ? *info : local;
  s = SelectionInfo{};
  for (Rect* r : {&s.points, &s.components, &s.bitmaps, &s.zones, &s.hints, &s.all}) *r = kEmptyRect;
  // This pointer aims into the record itself, so a copied SelectionInfo still points at the
  // rectangle of the one it was copied from.
  s.points_rect = &s.points;
  const ObjRef outline = TagObjectIfKnown(character, kTagPath);
  if ((which & kCountPoints) != 0 && outline != kNullObject) {
    SelectedPointInfo points;
    points.bounds = info != nullptr ? &s.points : nullptr;
    PathSelectedPointInfo(outline, &points);
    s.point_count = s.points_selected = static_cast<uint16_t>(points.count);
    s.last_point_index = static_cast<uint16_t>(points.last_index);
    s.last_point_flags = points.last_flags;
  }
  if ((which & kCountComponents) != 0 && outline != kNullObject) {
    // The index is stored only when a component was counted, so last_component 0 means the first
    // member only if components_selected is not 0.
    int16_t last = 0;
    s.components_selected = static_cast<uint16_t>(CharCountSelectedComps(outline, &s.components, &last));
    s.last_component = static_cast<uint16_t>(last);
  }
  if ((which & kCountBitmaps) != 0) {
    s.bitmaps_selected = static_cast<uint16_t>(
        BitsCountSelected(TagObjectIfKnown(character, kTagBits), info != nullptr ? &s.bitmaps : nullptr, &s.last_bitmap));
  }
  // Selected hints of the kinds asked for (bit 4 + the hint type), with their markers' extent.
  if (TagObjectIfKnown(character, kTagHints) != kNullObject && (which & kCountHintKinds)) {
    Rect markers = kEmptyRect;
    s.hints_selected = static_cast<uint16_t>(
        HintMarkerExtentIfShown(character, kNullObject, markers, static_cast<int32_t>(which & kCountHintKinds)));
    if (info != nullptr) s.hints = markers;
  }
  if ((which & kCountZones) != 0) {
    s.zones_selected = static_cast<uint16_t>(ZonesCountSelected(character, info != nullptr ? &s.zones : nullptr, which));
  }
  for (const Rect& r : {s.points, s.components, s.bitmaps, s.zones, s.hints}) Unite(s.all, r);
  // With kCountAllZones the total includes zones that have no selected edge, so a nonzero answer
  // then does not prove a selection. The cast keeps the low 16 bits of the sum.
  return static_cast<uint16_t>(s.points_selected + s.components_selected + s.bitmaps_selected + s.zones_selected +
                               s.hints_selected);
}
