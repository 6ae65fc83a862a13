#include "model/edit/zone_edges.h"

#include <algorithm>
#include <cstdlib>

#include "model/document/characters.h"
#include "model/document/styles.h"
#include "model/document/tag_access.h"
#include "model/hints/blue_zones.h"
#include "model/paths/path_messages.h"
#include "model/tag_numbers.h"
#include "postscript/graphics/graphics_state.h"
#include "runtime/core/atom.h"
#include "runtime/numeric/em_units.h"
#include "runtime/numeric/rect_ops.h"

namespace {

constexpr Fixed kColumnPixels = 16 << 16;
constexpr Fixed kEdgePixels = 2 << 16;
constexpr Fixed kZoneGap = 3 * kFixedOne;
constexpr uint32_t kTopZone = 0x1;

Fixed Pixels(Fixed pixels) {
  FixedPoint d{};
  graphics::GITransformDistance(pixels, 0, d);
  return static_cast<Fixed>(std::llabs(d.x));
}

}  // namespace

uint32_t ZonePickEdges(const BlueZoneRecord& zone, const Rect& r, Fixed x) {
  const int64_t t = Pixels(kEdgePixels);
  if (x < r.left || x > r.right) return 0;
  if (int64_t{zone.low} - t > r.bottom || int64_t{zone.high} + t < r.top) return 0;
  uint32_t edges = 0;
  if (r.bottom >= int64_t{zone.high} + t) edges |= kZoneEdgeTop;
  if (r.top <= int64_t{zone.low} - t) edges |= kZoneEdgeBottom;
  return edges != 0 ? edges : kZoneEdges;
}

namespace {

bool Extreme(const FixedPoint& before, const FixedPoint& p, const FixedPoint& after, bool top) {
  return top ? p.y >= before.y && p.y >= after.y : p.y <= before.y && p.y <= after.y;
}

// The outline's on-curve points that lie in a selected zone and are local extremes there
// (not below either neighbour in a top zone, not above either in the others).
void SelectExtremesInZones(ObjRef character, ObjRef zones, bool toggle) {
  const ObjRef outline = TagObjectIfKnown(character, kTagPath);
  if (outline == kNullObject) return;
  for (int32_t i = 0, n = PathCountTriples(outline); i < n; ++i) {
    PathTriple t{}, before{}, after{};
    PathGetTriple(outline, i, t);
    const uint16_t old = t.on.flags;
    if (!toggle) t.on.flags &= ~kPointSelected;
    const bool neighbours =
        PathNextConnectedTriple(outline, i, -1, &before) >= 0 && PathNextConnectedTriple(outline, i, 1, &after) >= 0;
    for (int32_t z = 0; neighbours && z < ArrayGetCount(zones); ++z) {
      const BlueZoneRecord zone = BlueZoneAt(zones, z);
      if (!(zone.kind & kZoneEdges) || t.on.y < zone.low || t.on.y > zone.high) continue;
      if (Extreme({before.on.x, before.on.y}, {t.on.x, t.on.y}, {after.on.x, after.on.y}, zone.kind & kTopZone)) {
        t.on.flags |= kPointSelected;
      }
    }
    if (t.on.flags != old) PathSetTriple(outline, i, t);
  }
}

}  // namespace

uint32_t ZoneSetSelection(uint32_t edges, uint32_t modifiers, uint32_t flags) {
  const bool toggle = (modifiers & kZoneToggle) != 0;
  if (edges == 0) return toggle ? flags : flags & ~kZoneEdges;
  if (!toggle) return (flags & ~kZoneEdges) | edges;
  return (flags & edges) ? flags & ~edges : flags | edges;
}

bool ZonesPick(ObjRef character, const Rect& area, uint32_t modifiers, ElementRef& out) {
  const ObjRef zones = TagObjectIfKnown(CharFont(character), kTagYZones);
  if (zones == kNullObject) return false;
  const Fixed column = Pixels(kColumnPixels);
  Rect box = kEmptyRect;
  CharGetBBox(character, &box);
  const Fixed x0 = (box.left <= box.right ? std::min<Fixed>(0, box.left) : 0) - column;
  bool any = false;
  for (int32_t i = 0; i < ArrayGetCount(zones); ++i) {
    BlueZoneRecord zone = BlueZoneAt(zones, i);
    const uint32_t edges = ZonePickEdges(zone, area, (i & 1) ? x0 - column : x0);
    any |= edges != 0;
    const uint32_t flags = ZoneSetSelection(edges, modifiers, zone.kind);
    if (flags != zone.kind) {
      zone.kind = flags;
      BlueZonePut(zones, i, zone);
    }
  }
  if (!any) return false;
  if (modifiers & kZoneSelectPoints) SelectExtremesInZones(character, zones, (modifiers & kZoneToggle) != 0);
  out = {ElementKind(kTagYZones), 0, 0, 0};
  return true;
}

bool ZoneArrayMoveSelected(ObjRef zones, Fixed em, Fixed d) {
  if (zones == kNullObject || d == 0) return false;
  const int32_t n = ArrayGetCount(zones);
  const Fixed gap = InternalToFontUnits(kZoneGap);
  bool any = false;
  for (int32_t k = 0; k < n; ++k) {
    const int32_t i = d > 0 ? n - 1 - k : k;
    BlueZoneRecord z = BlueZoneAt(zones, i);
    const bool top = (z.kind & kZoneEdgeTop) != 0, bottom = (z.kind & kZoneEdgeBottom) != 0;
    if (!top && !bottom) continue;
    any = true;
    int64_t upper = i + 1 < n ? int64_t{BlueZoneAt(zones, i + 1).low} - gap : 2 * int64_t{em};
    int64_t lower = i > 0 ? int64_t{BlueZoneAt(zones, i - 1).high} + gap : -int64_t{em};
    if (top && !bottom) lower = z.low;
    if (bottom && !top) upper = z.high;
    const auto moved = [&](Fixed edge) {
      return static_cast<Fixed>(std::max(std::min(int64_t{edge} + d, upper), lower));
    };
    if (top) z.high = moved(z.high);
    if (bottom) z.low = moved(z.low);
    BlueZonePut(zones, i, z);
  }
  return any;
}

void ZonesMoveSelected(ObjRef font, Fixed d) {
  const ObjRef zones = TagObjectIfKnown(font, kTagYZones);
  if (zones == kNullObject || !ZoneArrayMoveSelected(zones, TagReal(font, kTagEm), d)) return;
  BlueZonesSetFlags(zones, BlueZonesGetFlags(zones) | kZonesFixed);
  const int32_t options = TagKnown(font, kTagHintingOptions) ? TagLong(font, kTagHintingOptions) : 0;
  PutLong(font, kTagHintingOptions, 0, options & ~kAutomaticZonesOption);
}
