// The font's vertical alignment zones as pairs of "Low" and "High" number fields: up to 7 top
// pairs (the first always the baseline zone) and 5 bottom pairs, each with the range that
// keeps it 3 units from its neighbours; the conversion between the zone list and the fields,
// the Recalculate button, the live preview, and the "Vertical Alignment Zones" dialog (156).
// The hinting options use the same fields from their own item numbers. Field values are in
// internal units, the zone list in font units.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

namespace generate {

inline constexpr int kTopZonePairs = 7, kBottomZonePairs = 5;

struct ZoneField {
  Fixed low = 0, high = 0, min = 0, max = 0;
  bool operator==(const ZoneField&) const = default;
};

struct ZoneFieldArrays {
  std::array<ZoneField, kTopZonePairs> top{};
  std::array<ZoneField, kBottomZonePairs> bottom{};
  int top_count = 0, bottom_count = 0;
  int32_t list_flags = 0;
};

// Where the fields are: the item base (0 for dialog 156) and whether values are read as typed
// numbers (dialog 156) or as item values (the hinting options).
struct ZoneFieldPlace {
  int16_t base = 0;
  bool typed = true;
};
void SetZoneFieldPlace(ZoneFieldPlace place);

// Items relative to the base.
constexpr int16_t TopLowItem(int pair) { return static_cast<int16_t>(6 + 2 * pair); }
constexpr int16_t BottomLowItem(int pair) { return static_cast<int16_t>(20 + 2 * pair); }
inline constexpr int16_t kSpinOffset = 34, kRecalculateItem = 5;

// The range of zone `index` of the list: 3 units past its neighbours, else -em and 2 em.
void ZoneFieldBounds(ObjRef zones, int32_t index, Fixed* min, Fixed* max);
void SplitZones(ObjRef zones, ZoneFieldArrays& arrays);
void FillZoneFields(const ZoneFieldArrays& arrays);
void ReadZoneFields(ZoneFieldArrays& arrays);
void RebuildZones(ObjRef zones, const ZoneFieldArrays& arrays);
void ApplyZoneFields(ObjRef zones);
// Defines the fields of dialog 156 from the list, with Recalculate and the live preview.
void DefineZoneFields(ObjRef zones);
// Dialog 156 over the font; true for OK. Cancel puts back the zones the preview changed.
bool RunAlignmentZonesDialog(ObjRef font, ObjRef view);

}  // namespace generate
