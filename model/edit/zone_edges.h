// The font's alignment zones as things to pick and drag in the outline view. Each zone has
// a marker column left of the glyph (16 pixels left of the glyph's box or of 0, odd zones one
// column further); picking a marker selects the zone's top edge, its bottom edge or both, and
// a drag moves the selected edges, each kept 3 font units clear of its neighbours.
#pragma once

#include <cstdint>

#include "model/edit/element_refs.h"
#include "model/hints/blue_zones.h"
#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"

// Edge bits of a zone's flags.
inline constexpr uint32_t kZoneEdgeTop = 0x4;
inline constexpr uint32_t kZoneEdgeBottom = 0x8;
inline constexpr uint32_t kZoneEdges = kZoneEdgeTop | kZoneEdgeBottom;
// The font's hinting option that rebuilds the zones automatically; moving zones by hand
// clears it.
inline constexpr int32_t kAutomaticZonesOption = 0x2;
// Modifier bits read: bit 0 toggles, bit 1 also selects the outline's extreme points in the
// selected zones.
inline constexpr uint32_t kZoneToggle = 0x1;
inline constexpr uint32_t kZoneSelectPoints = 0x2;

// The edge bits of a zone's flags become `edges` (toggled with kZoneToggle); no edges clears
// them, or with kZoneToggle keeps them.
uint32_t ZoneSetSelection(uint32_t edges, uint32_t modifiers, uint32_t flags);
// The edges of the zone a rectangle hits at the zone's marker column x: the top edge when the
// rectangle reaches 2 pixels above the zone, the bottom edge when it reaches 2 pixels below,
// the whole zone when neither; 0 when it misses.
uint32_t ZonePickEdges(const BlueZoneRecord& zone, const Rect& area, Fixed x);
// Picks every zone's marker at column x: answers whether any zone was hit; `out` names the
// zones. Every zone's selection is set by the pick.
bool ZonesPick(ObjRef character, const Rect& area, uint32_t modifiers, ElementRef& out);

// Moves the selected edges of the zones by d (the last zone up to 2 em, the first down to
// -em); answers whether any zone had a selected edge.
bool ZoneArrayMoveSelected(ObjRef zones, Fixed em, Fixed d);
// The font's zones moved; when any had a selected edge, the zones are marked as set by hand
// and the font's automatic zone option is cleared.
void ZonesMoveSelected(ObjRef font, Fixed d);
