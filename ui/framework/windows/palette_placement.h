// Palettes keep their place beside the application's main window, the document window in
// front. A palette's top-left corner is remembered as an offset from that window's top-left
// corner, in a preference point (two 32-bit 16.16 values, x then y, Y up): 23 for the tool
// palette, 6 for the layers palette. While "Move palettes with window" (preference 7) is on, a
// palette goes back to that offset when it comes to the front, when another document window
// comes to the front and whenever the main window moves or changes size, kept inside the MDI
// client. The default offsets put the tool palette left of the window, its top level with the
// window's content below the title bar.
#pragma once

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"

namespace ui::framework {

inline constexpr int kPrefLayersPaletteOffset = 6;
inline constexpr int kPrefMovePalettesWithWindow = 7;
inline constexpr int kPrefToolPaletteOffset = 23;

// `PaletteRememberOffset`: stores (x − frame left, y − frame top) of the main window into the
// preference point; nothing when there is no main window. (x, y) is a palette's new
// top-left corner in Y-up screen coordinates.
void PaletteRememberOffset(int preference, Fixed x, Fixed y);
// `PalettePlaceNearMainWindow`: only while preference 7 is on; `frame` is the main window's
// rectangle (Y-up screen coordinates), or null for the main window's own (nothing when there
// is none). Moves the palette to the frame's top-left corner plus the stored offset.
void PalettePlaceNearMainWindow(ObjRef window, const Rect* frame, int preference);
// The palettes named by the facts "ToolWin" and "LayerWin" follow the main window.
void PalettesFollowMainWindow();

}  // namespace ui::framework
