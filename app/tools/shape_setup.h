// The setup dialogs of the shape tools, opened by a double click on the tool in the palette:
// "Rounded Corner Rectangle Tool Setup" edits the corner radius (a field and a slider kept in
// step, with a live preview) and "Arc Tool Setup" the kind of arc a drag draws. Without
// remembered dialog values each opens on the default (radius 0, convex arc). OK stores the
// choice in the preferences and the tool in hand; Cancel changes nothing.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"

namespace app::tools {

inline constexpr int32_t kRCRectSetupDialog = 190;
inline constexpr int32_t kArcSetupDialog = 410;

// Dialog 190's items.
inline constexpr int16_t kRCRectSlider = 6, kRCRectField = 7, kRCRectArrows = 8, kRCRectPreview = 10;
// The slider's range and page (whole em units), the field's upper limit.
inline constexpr int16_t kRCRectSliderMax = 300, kRCRectSliderPage = 25;

// Runs dialog 190; answers whether it ended with OK.
bool RCRectEditParms();
// Runs dialog 410 for the arc tool `tool` (its drag type follows the choice); answers
// whether it ended with OK.
bool ArcEditParms(ObjRef tool);
// The arc tool's type of the drag in hand.
void ArcTypeSync(ObjRef tool, uint32_t type);

}  // namespace app::tools
