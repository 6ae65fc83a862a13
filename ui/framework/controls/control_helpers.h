// Small window-layer operations the framework's controls share: image lists on push buttons,
// the toolbar's background,
// the click of a "LinkControlClass" control, fitting a text into a width with an ellipsis in
// its middle, stepping over a line break, and the point buffer of outlines drawn through
// GDI+. They keep no state of their own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "winapi/gdi_types.h"
#include "winapi/image_list.h"
#include "winapi/win_types.h"

namespace ui::framework {

// The image list a button shows, or null.
HIMAGELIST GetButtonImageList(HWND button);
// Gives `list` to the button with a zero margin and the BUTTON_IMAGELIST_ALIGN_* alignment;
// the answer of BCM_SETIMAGELIST.
LRESULT SetButtonImageList(HWND button, HIMAGELIST list, UINT alignment);
// An image list cut from the program's bitmap resource `bitmap` into images `width` pixels
// wide, magenta being transparent; null when the bitmap is missing.
HIMAGELIST LoadImageListResource(uint16_t bitmap, int width, int growth);
// LoadImageListResource given to the button (SetButtonImageList); 0 when nothing loaded.
LRESULT LoadButtonImageList(HWND button, uint16_t bitmap, int width, int growth, UINT alignment);

// Fills `rect` with a vertical gradient from the button highlight colour at the top to the
// button face colour at the bottom, then its bottom row with the button shadow colour.
void DrawToolbarBackground(HDC dc, const RECT& rect);

// What a "LinkControlClass" control does when clicked (or given Space or Return): a toggle
// flips its checked state, a notifying control tells its parent (LCN_CLICKED), and an
// attached menu drops down below the control (above it without room), never over it.
void ActivateLinkControl(HWND control);

// Copies `text` (its first `length` units; 0 or less: all of it) to `out`, shortened in its
// middle with U+2026 until DrawTextW measures it at most `maxWidth` pixels wide. Answers the
// kept length + 1 (the removed characters count against it), or 0 when nothing was done
// (width 0 or less). The removal stops once no character is left.
int FitTextWithEllipsis(HDC dc, int maxWidth, std::u16string_view text, int length, std::u16string& out);

// Steps over a carriage return, then over a line feed; null stays null.
const char16_t* SkipLineBreak(const char16_t* text);

// The points of an outline handed to GDI+: positions and point kinds, owned by the buffer.
struct PathPointBuffer {
  int32_t count = 0;
  std::unique_ptr<float[]> points;         // x, y pairs
  std::unique_ptr<uint8_t[]> types;
};
// Both free the arrays and leave the buffer empty.
void ClearPathPointBuffer(PathPointBuffer& buffer);
void DestroyPathPointBuffer(PathPointBuffer& buffer);

}  // namespace ui::framework
