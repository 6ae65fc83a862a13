// Operations on cubic paths that make an outline fit for TrueType conversion and that the
// editing commands share: an on-curve point inserted at a position on a segment, points at
// the horizontal and vertical extremes of every curve segment, an on-curve point removed
// with its two segments joined into one, and a clean-up pass that retracts handles, makes
// flat segments straight and removes points that the outline does not need.
#pragma once

#include <cstdint>

#include "model/edit/segment_insertion.h"
#include "model/paths/cubic_path.h"
#include "model/paths/path_types.h"
#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

struct PreparationOptions {
  Fixed tolerance = 0;
  bool all_points = true;  // else only paths with a selected on-curve point
};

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
