// "Multigon Tool Setup": polygon or star, the number of sides or points (a field and a slider
// kept in step) and, for a star, the depth of its points, computed from the count or set by a
// slider, with a live preview. The dialog grows to show the star's items and shrinks without
// them. OK stores the settings in the preference; Cancel leaves it as it was.
#pragma once

#include <cstdint>
#include <vector>

#include "app/tools/ngon_tool.h"
#include "winapi/win_types.h"

namespace app::tools {

inline constexpr int32_t kNGonSetupDialog = 180;
// Dialog 180's items.
inline constexpr int16_t kNGonPreview = 4, kNGonPolygon = 5, kNGonStar = 6, kNGonCount = 9, kNGonCountSlider = 10;
inline constexpr int16_t kNGonAutomatic = 13, kNGonManual = 14, kNGonDepth = 15;

// Runs the dialog; answers whether it ended with OK.
bool NGonEditParms();

// The working values the dialog edits and its preview shows (main thread only).
NGonSettings& NGonWorkingValues();
// In the open dialog: the working depth recomputed by the star rule and the depth slider set
// to it in percent.
void RefreshNGonDepth();
// In the open dialog: the star's items (the depth's radio buttons, slider and labels and
// "Number of points:") shown for a star and hidden for a polygon, "Number of sides:" the
// other way round.
void ShowNGonStarItems(bool star);

// The preview's corners in an item: around the item's centre at radius width / 2.3 (the inner
// radius of a star that times its depth); the first corner at the top for a star or an odd
// count, else half a step round so that the shape stands on a flat edge; the last corner
// repeats the first. The count is taken as 3 to 100.
std::vector<POINT> NGonPreviewPoints(const RECT& item, const NGonSettings& settings);
// Paints the preview into `item` of the device context: white in a two-pixel light frame a
// pixel inside the item, and the outline in black, anti-aliased while the drawing's smoothing
// switch is on and GDI+ runs, else with the default pen.
void PaintNGonPreview(HDC dc, const RECT& item, const NGonSettings& settings);
// The preview of the working values painted off screen and copied to `item` of the device
// context in one transfer, so that a redraw never shows a half-drawn shape.
void DrawNGonPreviewInto(HDC dc, const RECT& item);

}  // namespace app::tools
