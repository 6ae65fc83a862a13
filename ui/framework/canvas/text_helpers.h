// Text and shape helpers that draw straight with GDI on the DC of the graphics state's
// current canvas, in 16.16 user coordinates: points and rectangles go through the current
// matrix and are rounded to device pixels (half away from zero). User rectangles are
// (x1, y1, x2, y2) in a Rect's fields with y2 the upper edge on screen.
//
// Text members set the text colour to the current colour (each component c as
// ⌊c / 65536 × 255⌋), select the drawing font (`SetTextFont`) for the call and put the
// previous font back.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"
#include "winapi/gdi_types.h"

namespace ui::framework {

// Makes the drawing font (cell height = the size's integer part) and answers its average
// character width (16.16).
Fixed SetTextFont(std::string_view face, Fixed size);
void ResetTextHelpers();
// The text's width less one pixel per character, in 16.16.
Fixed MeasureTextInCanvas(std::string_view text);

void MoveToUserPoint(Fixed x, Fixed y);
RECT UserRectToDevice(const Rect& r, bool grow);
// The user length of d device units (the x component of (d, d) mapped back).
Fixed CanvasDeviceToUserWidth(Fixed d);

void DrawTextAtCurrentPoint(std::string_view text);
void DrawTextAtRectBase(const Rect& r, std::string_view text);
void DrawTextLeftInRect(const Rect& r, std::string_view text);
void DrawTextRightInRect(const Rect& r, std::string_view text);
void DrawTextCentered(const Rect& r, std::string_view text);
// alignment 2 centred, 1 right, otherwise left; without `currentFont` the default GUI font.
void DrawTextInRectAligned(const Rect& r, std::string_view text, bool currentFont, int alignment);

void EraseRect(const Rect& r);
// Selects the transformed rectangle as the DC's clip region; null removes it.
void ClipCanvasToRect(const Rect* r);
void StrokeSegment(bool stroke, Fixed x1, Fixed y1, Fixed x2, Fixed y2);

// White text on black in a scratch bitmap, combined into the DC with SRCINVERT at (x, y):
// drawing the same label twice removes it. Answers TextOutA's result (0 for no DC or text).
int DrawTextXor(HDC dc, int x, int y, int width, int height, std::string_view text, HFONT font);
void OffsetPoint(POINT* p, int dx, int dy);

}  // namespace ui::framework
