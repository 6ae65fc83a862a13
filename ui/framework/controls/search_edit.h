// The edit box of a search field: a standard EDIT subclassed so that a clear button (a
// magnifier while the box is empty, a clear icon once it holds text) and a menu button (a
// small triangle that opens the menu of search modes) are painted inside its right end, and
// so that an empty box without the focus shows, in grey, a cue text naming the search mode.
//
// The edit keeps its state in a `SearchEditData` block in its user data (GWLP_USERDATA), made
// by `SearchEditSetup` and freed when the edit is destroyed. Changes of the text reach the
// edit's parent (the search field's container) as WM_COMMAND with EN_CHANGE; a mode chosen
// from the menu reaches it as WM_COMMAND with lParam 0 and the item's identifier.
#pragma once

#include <cstdint>
#include <string_view>

#include "winapi/win_types.h"

namespace ui::framework {

// Search modes and the identifiers of their menu items.
inline constexpr int16_t kSearchModeCount = 4;
inline constexpr UINT kSearchModeFirstItem = 40000;
inline constexpr int kSearchMenuResource = 110;
inline constexpr int kMagnifierIcon = 329;
inline constexpr int kClearIcon = 330;

// All rectangles in client pixels of the edit.
struct SearchEditData {
  RECT text;  // the formatting rectangle: the text and the text cursor
  RECT clear;
  int32_t clearHot;
  int32_t clearPressed;
  RECT menu;
  int32_t menuPressed;
  int32_t menuHot;
  int16_t mode;
};

// The cue text of a mode ("Search by glyph name"); empty outside 0 to 3.
std::u16string_view SearchModeCueText(int16_t mode);

void SearchEditSetup(HWND edit);
// The edit's data block, or null.
SearchEditData* SearchEditDataOf(HWND edit);

// Asks for a WM_MOUSELEAVE for the window; nothing for a null window.
void TrackMouseLeave(HWND window);
// Copies the part of the parent's background behind the window into it (between BeginPaint
// and EndPaint): the parent's background DC when it answers CM_GETBACKGROUNDDC, else its DC.
void PaintParentBackground(HWND window);

// Forgets the process-wide icons and the edit class's procedure (tests start clean).
void ResetSearchEdits();

}  // namespace ui::framework
