// Operations on cubic paths that make an outline fit for TrueType conversion and that the
// editing commands share: an on-curve point inserted at a position on a segment, points at
// the horizontal and vertical extremes of every curve segment, an on-curve point removed
// with its two segments joined into one, and a clean-up pass that retracts handles, makes
// flat segments straight and removes points that the outline does not need.
#pragma once

#include <cstdint>

#include "model/paths/cubic_path.h"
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

struct PreparationOptions {
  Fixed tolerance = 0;
  bool all_points = true;  // else only paths with a selected on-curve point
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

// Inserts on-curve points where a segment's x or y turns, away from its ends (parameters
// above 2047/65536 and up to 0xF800/65536, more than one output unit from both ends).
void PathAddExtremes(ObjRef path);

// Segment walk routine: removes the current triple and joins its two segments (selected
// only: only a selected on-curve point). Two straight segments become one curve whose
// controls overshoot the former corner by 18.75 %; two curves are refitted as one.
bool PathRemovePointJoin(SegmentWalkRecord& record, bool selected_only);

// Segment walk routine of the clean-up pass; `data` points to the tolerance (Fixed).
bool SegmentSimplifyVisitor(SegmentWalkRecord& record, void* data);

// Extreme points on every path of the composite that has a selected on-curve point, or on all
// of them with `all_points`; the paths worked on are left with no point selected.
void CompPathAddExtremes(ObjRef path, bool all_points);
// The same with the options record (only its all-points field counts), as the hint finder
// passes it.
void CompPathAddExtremes(ObjRef path, const PreparationOptions& options);
void CompPathSimplify(ObjRef path, const PreparationOptions& options);
// The clean-up pass over the paths of a composite, then every path left without triples
// is removed from it.
void PathPrepareForTrueType(ObjRef path, bool all_points, Fixed tolerance);
// Number of character components in the composite's list.
int32_t CompPathCountCharComps(ObjRef comp);

// Inserts the points of a PointInsertArray (in its order: callers sort it descending) into
// the path with flags 2 (and 1, selected, when `mark`); answers the number of entries.
int32_t PathInsertListedPoints(ObjRef list, ObjRef path, bool mark);
