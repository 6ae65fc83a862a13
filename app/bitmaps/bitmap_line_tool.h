// The bitmap window's Line: a straight run of pixels from the pressed pixel to the one under
// the pointer, inked (or, pressed on an inked pixel, cleared), clipped to the strike's edge
// limits; Shift keeps it horizontal, vertical or at 45 degrees and Alt centres it on the
// pressed pixel. The stroke is one undoable step that also merges a floating paste.
#pragma once

#include <cstdint>

namespace bitmaps {

inline constexpr int16_t kLineCommand = 1011;

// Attaches the methods of BMLineTool (InstallBitEditToolMethods calls it).
void InstallBitmapLineToolMethods();

}  // namespace bitmaps
