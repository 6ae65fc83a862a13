// The selection summary of a character: how many points, components, bitmaps, zone edges and
// hints are selected, where, and which point was the last one selected. Menus, Fit in window,
// Set basepoint, the key handler and the tools read it.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/rect.h"

// Bits of `which`: the kinds counted (the hint kinds, bits 4-8, go to the hint markers).
inline constexpr uint32_t kCountPoints = 0x1;
inline constexpr uint32_t kCountComponents = 0x2;
inline constexpr uint32_t kCountBitmaps = 0x4;
inline constexpr uint32_t kCountZones = 0x8;
inline constexpr uint32_t kCountHintKinds = 0x1F0;
inline constexpr uint32_t kCountEverything = 0x1FF;
// Zones: every zone counts, with both of its edges (Fit in window).
inline constexpr uint32_t kCountAllZones = 0x8000;

struct SelectionInfo {
  uint16_t point_count = 0;       // of the outline walk
  uint16_t last_point_index = 0;  // triple index of the last selected point
  Rect* points_rect = nullptr;    // points at `points` once filled
  uint16_t last_point_flags = 0;  // on-curve flags of the last selected triple
  Rect points{};
  Rect components{};
  Rect bitmaps{};
  Rect zones{};
  Rect hints{};
  Rect all{};
  uint16_t points_selected = 0;
  uint16_t components_selected = 0;
  uint16_t bitmaps_selected = 0;
  uint16_t zones_selected = 0;
  uint16_t hints_selected = 0;
  uint16_t last_component = 0;
  uint16_t last_bitmap = 0;
};

// Fills `info` (may be null: only the total) for the kinds `which` asks for; kinds not asked
// for stay 0 with empty rectangles. Answers the sum of the counters (16 bits).
int32_t SelectionGetInfo(ObjRef character, SelectionInfo* info, uint32_t which);

// Zones of the character's font with a selected edge (every zone with kCountAllZones);
// `out` (may be null) becomes the extent of their markers beside the glyph.
int32_t ZonesCountSelected(ObjRef character, Rect* out, uint32_t which);
