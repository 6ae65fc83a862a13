// Overlap removal: turns an engine path whose contours cross, overlap or self-intersect into
// a path of contours that do not cross, filled contours clockwise (interior on the right) and
// holes counterclockwise, each hole carrying the group number of the filled contour around it.
//
// Every closed contour becomes a ring of curve edges of a planar graph; edges are split where
// they meet; an edge is kept when the fill rule puts exactly one of its sides inside; the kept
// edges are traced into new contours; a containment tree of those drops duplicates, numbers
// the filled contours and turns the holes around.
#pragma once

#include <cstdint>

#include "geometry/engine/bez_types.h"

// Fill rules. The positive rule fills where the contours wind clockwise on balance; the
// overlapped rule where they wind two or more times either way.
inline constexpr int kFillNonZero = 0;
inline constexpr int kFillEvenOdd = 1;
inline constexpr int kFillPositive = 2;
inline constexpr int kFillOverlapped = 3;
bool FillRuleTest(int rule, int winding);

// Modes: 0 drops a touching contour whose inside samples are mixed only when its fill state
// differs from its parent's; 1 drops every contour that touches a contour inside it.
BezPath* BezPathRemoveOverlap(BezPath* path, int mode);
// The whole method; none when the path has no closed contour.
BezPath* OverlapResolve(BezPath* path, int rule, int mode);

// The boundaries of the areas where the contours overlap (wind two or more times either way,
// the areas whose inner boundaries overlap removal drops), cleaned as OverlapResolve gives
// them; none when nothing overlaps.
BezPath* OverlapInnerBoundaries(BezPath* path);
// The path without what the cutter covers, each cleaned of overlaps under its own rule first:
// filled contours clockwise, holes counterclockwise as OverlapResolve gives them; none when
// nothing is left. Both inputs stay the caller's.
BezPath* OverlapSubtract(BezPath* path, int rule, BezPath* cutter, int cutter_rule);

// Frees the graph and the tree overlap removal may have left behind after a failure.
void OverlapRelease();

// Edge flags.
inline constexpr uint32_t kOverlapMark1 = 1;
inline constexpr uint32_t kOverlapMark2 = 2;
inline constexpr uint32_t kOverlapExcluded = 4;

// How often one pair of edges may be split in a row before the pair is left as it is.
inline constexpr int kOverlapMaxSplitsPerPair = 16;
// The splitting work one removal may do, as edge pairs examined: a fixed allowance plus a
// multiple of the square of the edges it started with. Nearly coincident curves can keep
// splitting each other into ever smaller pieces; past this the removal raises 8202 instead
// of running on.
inline constexpr uint64_t kOverlapSplitAllowance = 20000;
inline constexpr uint64_t kOverlapSplitPerEdgePair = 16;

// The grids, finest first, an outline is rounded to for further runs when a run left a wrong
// result; the last wrong run raises 8202.
inline constexpr double kOverlapRetryGrids[] = {1.0 / 64.0, 1.0 / 16.0};

class BezPathIndex;

// Winding of a contour's interior samples against the reference outline q (through its index).
int ContourSampleWinding(const BezContour* contour, const BezPathIndex& q);
bool ContourInsideMixed(const BezContour* contour, const BezPathIndex& q, int rule);
