// The strip along the top of the font window (`FWInfo`): the View By link with the grid's
// label mode, then either the selection counter or the selection-information items of the
// single selected glyph, each a label and its value. The search field, a child window of
// its own, sits over the strip's right end. A click on the View By link offers the label
// modes and sends the window `SetLabelMode` with the one chosen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/fontwindow/font_window_settings.h"
#include "runtime/core/object.h"
#include "runtime/numeric/rect.h"

namespace fontwindow {

// What the strip shows.
struct ToolbarContent {
  std::string view_by;                // the catalogue text of "View By:"
  int32_t label_mode = 0;             // shown as its menu text
  std::vector<int32_t> info_modes;    // the selection-information items, in order
  ToolbarTexts texts;                 // the counter, or one text per item
};

// Pixels the strip leaves free at its right end for the search field.
inline constexpr int32_t kSearchFieldReserve = 207;

ObjRef NewToolbarView(const Rect& frame);
// Each selection-information value has a slot: its normal width (its mode's run of W's) or
// wider, up to the mode's widest width, while a text needs the room. A new content widens the
// slots its texts need; answers whether some text is wider than its normal width (the window
// then fits the items again a while later).
bool SetToolbarContent(ObjRef view, ToolbarContent content);
// Every slot wider than normal whose text now fits the normal width shrinks back to it;
// answers whether any did.
bool FitToolbarItems(ObjRef view);
// The value slots' widths in pixels, in item order (empty while the counter shows).
std::vector<int> ToolbarItemWidths(ObjRef view);
// The normal and widest value widths of a selection-information mode, in pixels.
int NormalItemWidth(int32_t mode);
const ToolbarContent* ToolbarContentOf(ObjRef view);
// The texts as the strip draws them, left to right (labels and values).
std::vector<std::string> ToolbarStrings(const ToolbarContent& content);
// Paints the strip into its window's canvas now.
void PaintToolbarView(ObjRef view);
// The strip's last painted picture, whose pixels are those of the window's client area along
// its top: the background the search field copies around its edit. Null before the first paint.
HDC ToolbarBackgroundDC(ObjRef view);

void InstallToolbarViewMethods();
void ResetToolbarViews();

}  // namespace fontwindow
