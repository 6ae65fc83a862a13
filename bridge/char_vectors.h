// The straight edges and the horizontal and vertical tangents of a character's outline,
// sorted by direction (class CharVect): eight lists of vectors (x0, y0, x1, y1), one per
// direction type of SegmentDirection (0 up, 1 down, 2 left, 3 right, 4-7 the diagonals by
// quadrant). Hint finders look for opposite vectors in them.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"

namespace bridge {

inline constexpr int32_t kVectorDirections = 8;

// A new CharVect (the caller frees it) with the vectors of the character's own contours
// (components are not part of it). Sets the minimum segment length to the font's em / 100.
ObjRef GetCharVectors(ObjRef character);
// The list of one direction type, grown when the CharVect has fewer lists.
ObjRef GetVectorOfType(ObjRef vectors, int32_t type);
// Free of CharVect frees its lists too.
void InstallCharVectorMethods();

}  // namespace bridge
