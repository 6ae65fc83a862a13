// Blue zones: a font's alignment zones (baseline, x-height, cap height, ascender, descender),
// rebuilt from the most common alignment clusters each time a character's outline enters
// its top and bottom into the clusters, unless the user has fixed them.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

// Kinds of zone.
inline constexpr uint32_t kZoneBottom = 0;    // descender
inline constexpr uint32_t kZoneTop = 1;       // x-height, cap height, ascender
inline constexpr uint32_t kZoneBaseline = 2;
// Bit of a zone list's flags: the zones are fixed and never rebuilt.
inline constexpr int32_t kZonesFixed = 1;

struct BlueZoneRecord {
  uint32_t kind = 0;
  Fixed low = 0;
  Fixed high = 0;
};

int32_t BlueZonesGetFlags(ObjRef zones);
void BlueZonesSetFlags(ObjRef zones, int32_t flags);
BlueZoneRecord BlueZoneAt(ObjRef zones, int32_t index);
// Overwrites zone `index` (an index out of range changes nothing).
void BlueZonePut(ObjRef zones, int32_t index, const BlueZoneRecord& zone);
// Inserts the zone in order of low edges, clipped to keep the zone gap to its neighbours
// (the record is left as clipped); false when nothing is left of it.
bool BlueZonesInsert(ObjRef zones, BlueZoneRecord& zone);
// Rebuilds the zone list (made when *zones is null, else emptied) from the font's clusters.
void FontBuildBlueZones(ObjRef font, ObjRef* zones);
void FontComputeBlueScale(ObjRef font, ObjRef zones);
void CharUpdateAlignmentClusters(ObjRef character);

void InstallBlueZoneMethods();
