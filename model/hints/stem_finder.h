// The application's own simple stem finder: opposite straight edges of a character paired
// into stem hints of one direction, at most 16, written into the character's hint list of
// that direction.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"

// kind 0: vertical stems (x extents) from the vertical edges (vector types 0 and 1); kind 1:
// horizontal stems from the horizontal edges (types 2 and 3). `vectors` is the character's
// vector object (its list of type t at index t); any other kind changes nothing.
void FindStemHints(ObjRef character, ObjRef vectors, int32_t kind, ObjRef hintSet);

// Most hints the finder writes into one list.
inline constexpr int32_t kMostFoundStems = 16;
