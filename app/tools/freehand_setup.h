// "Freehand Tool Setup": tight curve fit and dotted feedback; the variable-weight pen's least
// and greatest stroke widths with its caps and joins; the calligraphic pen's width and angle.
// Each pen's items are enabled only while its box is checked. OK stores the settings in the
// preference; Cancel leaves it as it was.
#pragma once

#include <cstdint>

namespace app::tools {

inline constexpr int32_t kFreehandSetupDialog = 166;
// Dialog 166's items.
inline constexpr int16_t kFreehandTight = 4, kFreehandDotted = 5, kFreehandPressure = 6, kFreehandMinimum = 9;
inline constexpr int16_t kFreehandMaximum = 13, kFreehandFirstCap = 17, kFreehandFirstJoin = 21;
inline constexpr int16_t kFreehandCalligraphic = 24, kFreehandPenWidth = 27, kFreehandPenAngle = 31;

// Runs the dialog; answers whether it ended with OK.
bool FreehandEditParms();

}  // namespace app::tools
