// Small pictures the window layer draws itself: caption and menu-bar buttons, check marks,
// radio bullets and submenu arrows, each fitted into a box.
#pragma once

#include "winapi/win_types.h"

namespace winapi::detail {

enum class FrameGlyph { Close, Minimize, Maximize, Restore, Check, Bullet, Arrow, Window };

void DrawFrameGlyph(HDC dc, const RECT& box, FrameGlyph glyph, COLORREF color);
// A raised button face (caption buttons, the maximised document's buttons on the menu bar).
void DrawRaisedButton(HDC dc, const RECT& box);
// Fills a rectangle with a system colour.
void FillSysColor(HDC dc, const RECT& rect, int colorIndex);

}  // namespace winapi::detail
