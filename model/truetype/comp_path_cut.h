// Whole-outline operations on a character's composite path: cutting every contour along a
// knife path (crossings become selected on-curve points and the contours split there into
// open pieces); the composite step of overlap removal is the edit road's.
#pragma once

#include <cstdint>

#include "model/edit/overlap_merge.h"
#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

// "The path is too complex": a cut that ran out of memory.
inline constexpr int16_t kErrPathTooComplex = 11500;

// Cuts the composite's contours along the knife; a crossing within `tolerance` of an
// existing on-curve point marks that point instead of inserting one. True when at least
// one crossing was found. Components and nested composites stay as they are.
bool CompPathCut(ObjRef composite, ObjRef knife, Fixed tolerance);
