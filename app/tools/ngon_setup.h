// "Multigon Tool Setup": polygon or star, the number of sides or points (a field and a slider
// kept in step) and, for a star, the depth of its points, computed from the count or set by a
// slider, with a live preview. The dialog grows to show the star's items and shrinks without
// them. OK stores the settings in the preference; Cancel leaves it as it was.
#pragma once

#include <cstdint>

namespace app::tools {

inline constexpr int32_t kNGonSetupDialog = 180;
// Dialog 180's items.
inline constexpr int16_t kNGonPreview = 4, kNGonPolygon = 5, kNGonStar = 6, kNGonCount = 9, kNGonCountSlider = 10;
inline constexpr int16_t kNGonAutomatic = 13, kNGonManual = 14, kNGonDepth = 15;

// Runs the dialog; answers whether it ended with OK.
bool NGonEditParms();

}  // namespace app::tools
