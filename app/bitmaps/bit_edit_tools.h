// The tools of the bitmap window that change a bitmap character's pixels: the Pencil inks
// (or, started on an inked pixel, clears) the pixels along the pointer's path, the Eraser
// clears a square brush's path, the Transpose tool moves the whole bitmap and the Marquee
// selects a rectangle of pixels and drags selections and floating pastes. Each drag works on
// a copy and its release is one undoable command replacing the character's bits.
#pragma once

#include <cstdint>

#include "model/bitmaps/mono_bitmap.h"
#include "runtime/core/object.h"

namespace bitmaps {

// Undo names of the commands (numbers of the undo-name list).
inline constexpr int16_t kEraserCommand = 1012;
inline constexpr int16_t kMarqueeCommand = 1013;
inline constexpr int16_t kPencilCommand = 1014;
inline constexpr int16_t kMoveCommand = 1016;

// The Eraser's brush in whole pixels for the view's scale (device pixels per unit): one pixel
// above 16, else 16 device pixels through the current graphics matrix.
FixedPoint EraserBrush(Fixed view_scale);

// Attaches the methods of TransposeTool, PencilTool, EraserTool, MarqueeTool and BMLineTool.
void InstallBitEditToolMethods();

}  // namespace bitmaps
