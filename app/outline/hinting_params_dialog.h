// Hinting Parameters: the font's two common horizontal and vertical stem widths and its blue
// zones (the baseline and six more top zones, five bottom zones) in the user's em units, each
// group either typed or calculated from the font. The zones preview in the glyph window a
// second after the last change. Cancel puts back the hinting options it stored and leaves a
// clean document clean; the caller puts back the zone list.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"

namespace app::outline {

inline constexpr int32_t kHintingParamsDialog = 163;
// Dialog 163's items.
inline constexpr int16_t kStemsAutomatic = 5, kZonesAutomatic = 35;
inline constexpr int16_t kFirstStemField = 10, kFirstZoneField = 40, kLastZoneField = 63;
inline constexpr int16_t kZoneSpinOffset = 30;
// The zone fields' base for the shared zone-field layout (top pairs from 40, bottom from 54).
inline constexpr int16_t kZoneFieldBase = 34;

// Runs the dialog over the font; answers whether OK was pressed.
bool RunHintingParamsDialog(ObjRef font, ObjRef view);

}  // namespace app::outline
