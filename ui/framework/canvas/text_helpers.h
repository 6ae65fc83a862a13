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
#include <span>
#include <string>
#include <string_view>

#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"
#include "winapi/gdi_types.h"

namespace ui::framework {

// Makes the drawing font (cell height = the size's integer part) and answers its average
// character width (16.16).
Fixed SetTextFont(std::string_view face, Fixed size);
// As SetTextFont without a face name: the system picks by the pitch-and-family value given
// (its family in the high four bits of the byte, so the value is shifted left by 4).
Fixed SetTextFontByFamily(uint8_t family, Fixed size);
void ResetTextHelpers();
// The drawing font's line height (its nominal size) and average character width, in pixels.
int TextLineHeight();
int TextAverageWidth();
// The pixel width of one 8-bit character in the drawing font; 0 without a canvas.
int CharWidthInPixels(char c);
// The estimated box of a UTF-16 text: characters × the average width wide, the nominal size
// high, in pixels.
SIZE WideTextSize(std::u16string_view text);
// Copies the 8-bit text into 16-bit units (each byte one unit, no terminator), as many as
// `out` holds; answers the number copied.
size_t WidenText(std::string_view text, std::span<char16_t> out);
// The text's width less one pixel per character, in 16.16.
Fixed MeasureTextInCanvas(std::string_view text);

void MoveToUserPoint(Fixed x, Fixed y);
RECT UserRectToDevice(const Rect& r, bool grow);
// The user length of d device units (the x component of (d, d) mapped back).
Fixed CanvasDeviceToUserWidth(Fixed d);

void DrawTextAtCurrentPoint(std::string_view text);
// One 8-bit character; above 0x7F it is taken in the ANSI code page.
void DrawCharAtCurrentPoint(char c);
// At the current position, clipped to the transformed rectangle.
void DrawTextClipped(std::string_view text, const Rect& r);
// UTF-16 text (at most 259 units) at the current position on a transparent ground.
void DrawWideTextAtCurrentPoint(std::u16string_view text);
void MoveToAndDrawChar(Fixed x, Fixed y, char c);
void DrawTextAtRectBase(const Rect& r, std::string_view text);
void DrawTextLeftInRect(const Rect& r, std::string_view text);
void DrawTextRightInRect(const Rect& r, std::string_view text);
void DrawTextCentered(const Rect& r, std::string_view text);
// alignment 2 centred, 1 right, otherwise left; without `currentFont` the default GUI font.
void DrawTextInRectAligned(const Rect& r, std::string_view text, bool currentFont, int alignment);
// Erases the parts of the rectangle left and right of the text's estimated box (its characters
// times the average width, centred) and draws the text centred in the rectangle.
void DrawTextCenteredOnClearedGround(const Rect& r, std::string_view text);
// Centred as `DrawTextCentered`, transparent and unclipped.
void DrawWideTextCentered(const Rect& r, std::u16string_view text);
// Word-wrapped inside the rectangle's device bounds with an ellipsis where it is cut;
// nothing when the matrix turns rectangles.
void DrawTextWrapped(const Rect& r, std::string_view text);

void EraseRect(const Rect& r);
// Multiplies the rectangle's pixels with the selection colour (RGB 0xCC, 0xDC, 0xFF).
void HighlightRect(const Rect& r);
// Selects the transformed rectangle as the DC's clip region; null removes it.
void ClipCanvasToRect(const Rect* r);
void StrokeSegment(bool stroke, Fixed x1, Fixed y1, Fixed x2, Fixed y2);

// White text on black in a scratch bitmap, combined into the DC with SRCINVERT at (x, y):
// drawing the same label twice removes it. Answers TextOutA's result (0 for no DC or text).
int DrawTextXor(HDC dc, int x, int y, int width, int height, std::string_view text, HFONT font);
void OffsetPoint(POINT* p, int dx, int dy);

// The value in radix 2-36 ('A' onwards above 9), 'o' before octal digits and '$' before
// hexadecimal ones, '-' first when negative: 255/16 → "$FF", -8/8 → "-o10". Another radix
// gives an empty text.
std::string NumberToText(int32_t value, int radix);

}  // namespace ui::framework
