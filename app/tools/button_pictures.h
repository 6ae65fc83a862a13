// Pictures on dialog buttons cut from the program's bitmap resources: given at the dialog's
// opening, freed before its controls go, so no image list outlives its button. Also the frame
// of the setup dialogs' previews.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <functional>

#include "winapi/win_types.h"

namespace app::tools {

// Gives the current dialog's button `item` the images of `bitmap`, `width` pixels each, centred.
void LoadButtonPicture(int16_t item, uint16_t bitmap, int width);
// Takes the button's images away and frees them.
void FreeButtonPicture(int16_t item);
// The three cap buttons from `first_cap` and the three join buttons from `first_join` get the
// pictures of the line caps and joins (bitmaps 313-315 and 316-318), greyed (319-324) while
// the stroke they belong to is off; the Free form takes them away.
void ShowCapJoinPictures(int16_t first_cap, int16_t first_join, bool active);
void FreeCapJoinPictures(int16_t first_cap, int16_t first_join);
// The items' procedures also hear the closing of the dialog (after SetItemsProcedure).
void HearItemsClosing(std::initializer_list<int> items);

// Paints an owner-drawn preview item: a white box framed by a 2-pixel pen of the dialog
// face's beige, then `draw` with a black pen (the device context's state put back after).
void PaintPreviewFrame(HDC dc, const RECT& area, const std::function<void()>& draw);

}  // namespace app::tools
