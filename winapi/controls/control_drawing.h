// Drawing pieces the standard controls share: their text (greyed and embossed when disabled),
// their pictures (bitmaps and icons) and the placing of a box inside an area.
#pragma once

#include <string>

#include "winapi/gdi_types.h"
#include "winapi/win_types.h"

namespace winapi::detail {

// The window's text.
std::u16string ControlText(HWND control);

// Draws text with DrawTextW in the context's text colour; disabled text is embossed: a light
// copy one pixel down and right under a shadow-coloured one.
void DrawControlText(HDC dc, const std::u16string& text, RECT rect, UINT format, bool enabled);

// The size of a picture given to a control (IMAGE_BITMAP or IMAGE_ICON); 0 × 0 when the
// handle is not a picture of that type.
SIZE PictureSize(UINT type, HANDLE picture);
// Draws the picture into `where`, stretched to it when the sizes differ.
void DrawPicture(HDC dc, UINT type, HANDLE picture, const RECT& where);

// Where on each axis a box goes in an area: at the start, the middle or the end.
enum class Place { Start, Middle, End };
RECT PlaceBox(const RECT& area, SIZE size, Place horizontal, Place vertical);

}  // namespace winapi::detail
