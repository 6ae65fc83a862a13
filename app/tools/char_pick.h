// Picking the elements of a character under the mouse: points and their handles, components
// (a corner of the box or the body), curve segments, the inside of the filled outline, then
// the basepoint, the width line, the vertical metrics lines, the guides, the hint markers and
// the zone markers. Each pick changes
// the selection as its mode says and names what a drag will move.
#pragma once

#include <cstdint>

#include "model/edit/element_refs.h"
#include "runtime/core/object.h"
#include "runtime/numeric/rect.h"

// Pick modes.
inline constexpr int16_t kPickDeselectAll = 0;
inline constexpr int16_t kPickSelectBitmaps = 1;  // points and components deselected
inline constexpr int16_t kPickSelectAll = 2;
inline constexpr int16_t kPickClick = 3;          // may add to the selection (Shift)
inline constexpr int16_t kPickDoubleClick = 4;    // the whole contour
inline constexpr int16_t kPickMarquee = 5;
inline constexpr int16_t kPickSelectedOnly = 6;   // first pass of a plain click

// Element flags (the item mask).
inline constexpr uint16_t kPickHints = 0x01;
inline constexpr uint16_t kPickWidthLine = 0x02;
inline constexpr uint16_t kPickInsideFill = 0x04;
inline constexpr uint16_t kPickZoneEdges = 0x08;
inline constexpr uint16_t kPickVerticalMetrics = 0x10;

// Modifier bits read: bit 0 (Shift) toggles, bit 1 (Alt) tries a selected point's handles
// before the point itself.
inline constexpr uint32_t kPickToggle = 0x01;
inline constexpr uint32_t kPickHandlesFirst = 0x02;

// Preferences read: what a click on a path does (0 nothing, 2 select and edit the path) and
// the vertical metrics of CJK editing.
inline constexpr int kPrefClickOnPath = 8;
inline constexpr int kPrefVerticalMetrics = 25;

// The outline's pick; answers whether something was hit.
bool CharForAllTriples(ObjRef outline, const Rect& area, uint32_t modifiers, int16_t mode, uint16_t elements,
                       ElementRef& out);
// The whole character's pick.
bool CharPickElement(ObjRef character, const Rect& area, uint32_t modifiers, int16_t mode, uint16_t elements,
                     ElementRef& out);

// The hit query of the select tool: the search rectangle in, the kind and the packed detail
// (the element code) out.
struct HitQuery {
  Rect area{};
  int32_t kind = kElementNothing;
  uint32_t detail = 0;
};
bool CharPointsHit(ObjRef character, HitQuery& query, uint32_t modifiers, int16_t mode, uint16_t elements);
