// Correct Direction on a character: its contours put into nesting order and turned to suit
// their depth, each closed contour starting at its rightmost on-curve point, and with the menu
// key held everything turned round once more.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"

// Makes every closed contour of the outline (nested composites included, components left
// alone) start at its extreme triple in the direction (PathExtremeTriple's directions);
// answers whether any start moved.
bool OutlineStartAtExtremes(ObjRef outline, int direction);

// Nesting order, directions and start points of the outline's contours; with `reverse` every
// contour is then turned round and the list order reversed. Answers whether anything changed.
bool OutlineCorrectDirection(ObjRef outline, bool reverse);

// Bit of the modifier word that asks for the reversed result (the menu key held).
inline constexpr uint16_t kCorrectDirectionReverseKey = 0x0002;

// Correct Direction on the character's own path; when it changed anything the path is stored
// again and its change announced. `modifiers` is the word read when the command was given,
// or null.
bool CharCorrectDirection(ObjRef character, const uint16_t* modifiers);
