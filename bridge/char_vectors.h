// The straight edges and the horizontal and vertical tangents of a character's outline,
// sorted by direction (class CharVect): eight lists of vectors (x0, y0, x1, y1), one per
// direction type of SegmentDirection (0 up, 1 down, 2 left, 3 right, 4-7 the diagonals by
// quadrant). Hint finders look for opposite vectors in them.
#pragma once

#include <cstdint>

#include "model/hints/hint_lists.h"
#include "runtime/core/object.h"

namespace bridge {

inline constexpr int32_t kVectorDirections = 8;

// A new CharVect (the caller frees it) with the vectors of the character's own contours
// (components are not part of it). Sets the minimum segment length to the font's em / 100.
ObjRef GetCharVectors(ObjRef character);
// The list of one direction type, grown when the CharVect has fewer lists.
ObjRef GetVectorOfType(ObjRef vectors, int32_t type);
// Adds a vector of a direction type: appended to lists 0 to 3, merged into lists 4 to 7;
// other types are ignored.
void CharVectAddVector(ObjRef vectors, const HintVector& vector, int32_t type);
// Joins the vector to a stored one of the diagonal list it lies in line with (the gap no
// longer than the two together), else appends it.
void CharVectMergeVector(ObjRef list, int32_t type, const HintVector& vector);
// Free of CharVect frees its lists too.
void InstallCharVectorMethods();

}  // namespace bridge
