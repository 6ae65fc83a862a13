// The bitmap window's Ruler: measures the distance between two pixel corners. The drag runs
// from the corner nearest the press to the one nearest the pointer; without Shift the end
// keeps to a multiple of 45 degrees from the start, and Alt centres the ruler on the pressed
// corner. The window draws the ruler and its label while the drag lasts; nothing in the
// document changes.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/numeric/fixed.h"

namespace bitmaps {

// The label of a length in pixels: whole lengths without decimals ("5"), others with three
// ("1.414").
std::string BitmapRulerLabel(Fixed length);
// The ruler's ends for the pressed corner and the corner under the pointer with the modifier
// bits held.
void BitmapRulerEnds(FixedPoint pressed, FixedPoint pointer, uint32_t modifiers, FixedPoint& start, FixedPoint& end);

// The drag in progress (one at a time): the corners and the modifier bits last seen.
struct BitmapRulerDrag {
  bool active = false;
  FixedPoint pressed{}, pointer{};
  uint32_t modifiers = 0;
};
const BitmapRulerDrag& CurrentBitmapRuler();

// Attaches the methods of BMRulerTool (InstallBitEditToolMethods calls it).
void InstallBitmapRulerMethods();

}  // namespace bitmaps
