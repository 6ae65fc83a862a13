// Whole-outline operations on a character's composite path: cutting every contour along a
// knife path (crossings become selected on-curve points and the contours split there into
// open pieces), and the composite step of overlap removal (the contours go through the
// curve engine and its merged result comes back into the composite).
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

// "The path is too complex": a cut that ran out of memory.
inline constexpr int16_t kErrPathTooComplex = 11500;

// Cuts the composite's contours along the knife; a crossing within `tolerance` of an
// existing on-curve point marks that point instead of inserting one. True when at least
// one crossing was found. Components and nested composites stay as they are.
bool CompPathCut(ObjRef composite, ObjRef knife, Fixed tolerance);
// Merges the overlapping contours of the composite with the curve engine, after every
// on-curve point was snapped to a grid of 1/800 unit (its handles moving with it).
void CompPathRemoveOverlap(ObjRef composite, bool flag);
// Deletes triples whose on-curve point equals the one before; true when more than one
// triple is left.
bool PathRemoveRepeatedPoints(ObjRef path);
