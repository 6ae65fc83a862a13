// An on-curve point inserted into a segment of a cubic path at the parameter nearest to a
// point, the segment keeping its shape; the routine every insertion into a path goes through.
#pragma once

#include <cstdint>

#include "model/paths/path_types.h"
#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

// What PathInsertPointOnSegment did: status -1 when nothing was inserted.
struct InsertionResult {
  int32_t status = -1;
  int16_t new_index = 0;
  uint8_t kind = 0;   // the value of PathTripleMake
  uint8_t bit9 = 0;   // bit 9 of the requested flags
};

// Bits of the flags of PathTripleMake and PathInsertPointOnSegment.
inline constexpr uint16_t kTripleControlKind = 0x40;   // kept on both controls
inline constexpr uint16_t kTripleKeepOldControlKind = 0x20;
inline constexpr uint16_t kTriplePointKinds = 0x1E;    // kept on the on-curve point
inline constexpr uint16_t kTripleCorner = 0x80;
inline constexpr uint16_t kTripleNoInControl = 0x100;

// Fills the triple (whose old controls give their kind bit under 0x20) and answers its kind:
// 2 for a corner (0x80), else 1 unless 0x100, else 0. The on-curve point is selected.
uint8_t PathTripleMake(PathTriple& triple, FixedPoint in, FixedPoint on, FixedPoint out,
                       uint16_t flags);

// Splits the segment from triple i to its next connected triple at the parameter nearest to
// (x, y) with a new triple after i. A triple without a next one fails with -108. A point
// not on the segment inserts nothing, unless `force` puts it at the segment's start.
void PathInsertPointOnSegment(ObjRef path, int32_t i, Fixed x, Fixed y, uint16_t flags,
                              bool force, InsertionResult& result);

// The triple starting the segment that passes nearest to (x, y), when it passes within the
// tolerance, with the segment's point nearest to (x, y) in *nearest; -1 otherwise.
int32_t PathNearestSegment(ObjRef path, Fixed x, Fixed y, Fixed tolerance, FixedPoint* nearest);
// Inserts an on-curve point into the segment passing within the tolerance nearest to (x, y);
// the result's status is -1 when no segment passes so near, or when the point falls within
// half a unit of an on-curve point of the segment (a point is there already).
InsertionResult PathInsertPointNear(ObjRef path, Fixed x, Fixed y, Fixed tolerance, uint16_t flags);
