// Joining the free ends of open contours: after a drag or a hand-drawn stroke, ends that have
// come close are joined, nearest pair first, into one contour (or a contour's own two ends
// close it).
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

// Join codes: bit 0 reverses the first contour before joining, bit 3 the second.
inline constexpr int kJoinEndToStart = 6;
inline constexpr int kJoinEndToEnd = 10;
inline constexpr int kJoinStartToStart = 5;
inline constexpr int kJoinStartToEnd = 9;

// Joins the open contours of the outline (nested composites included, components left out)
// pair by pair, nearest ends first, while the ends lie within the tolerance (or always, with
// force). With `one_end_selected`, only pairs of ends of which exactly one is selected join.
void JoinOpenContours(ObjRef outline, Fixed tolerance, bool one_end_selected, bool force);
// The join code of the nearest qualifying pair of ends of a and b (a = b: its own two ends),
// with their distance; 0 when either is closed or no pair qualifies.
int ClosestContourEnds(ObjRef a, ObjRef b, bool one_end_selected, Fixed* distance);
// Joins b onto a (or closes a when b = a) by the code: ends within the tolerance become one
// corner point, ends further apart are joined by a straight segment between two corners.
void JoinContourEnds(ObjRef a, ObjRef b, int code, Fixed tolerance);
