// Screen fonts (`MFont`, class 33) and dash patterns (`MDash`, class 12).
//
// A screen font carries only a font matrix (its a coefficient is the size in user units); the
// typeface is one process-wide face name. Each measurement or drawing makes a GDI font of the
// matching height for the focused canvas (size × |y scale|) for that one call. Labels, rulers
// and sample texts of the views are drawn this way.
//
// Object layouts: MFont 0 class, 2 font matrix (28 bytes), 30 ascent, 34 descent, size 38.
// MDash 0 class, 2 offset, 6 count (16-bit), 8.. the lengths (16.16 each).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/transform_record.h"

namespace ui::framework {

inline constexpr int16_t kErrNoScreenFont = -1300;
inline constexpr size_t kFaceNameBytes = 288;
// Converted texts hold at most this many UTF-16 units, terminator included.
inline constexpr int kWideTextUnits = 260;

// The face name every screen font uses ("Arial" at start-up) and the fallback.
const std::string& ScreenFaceName();
void ResetScreenFonts();

ObjRef NewMFont();
// A new font; a name other than the current face name replaces it (cut to the buffer).
ObjRef MakeMFont(std::string_view faceName);
// The cached default font, made on first use; not retained for the caller. Raises -1300 when
// neither the face name nor the fallback gives a font.
ObjRef DefaultMFont();
ObjRef FindMFont(std::string_view faceName);

XformRecord MFontMatrix(ObjRef font);
void MFontSetMatrix(ObjRef font, const XformRecord& m);
// The GDI height of the font on the focused canvas: −trunc(size × |y scale|).
int MFontGdiHeight(ObjRef font);
// The advance of the text in user units (0 for no text).
Fixed MFontStringWidth(ObjRef font, std::string_view text);
// Draws the text on the focused canvas with its baseline at the device point, in the DC's
// text colour; valid UTF-8 of fewer than 260 characters as Unicode, anything else byte for byte.
void MFontAWidthShow(ObjRef font, Fixed x, Fixed y, std::string_view text);

ObjRef NewMDash(int16_t count, const Fixed* lengths, Fixed offset);
int16_t MDashCount(ObjRef dash);
Fixed MDashLength(ObjRef dash, int16_t index);
Fixed MDashOffset(ObjRef dash);

void InstallScreenFontMethods();

}  // namespace ui::framework
