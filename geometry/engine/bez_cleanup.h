// Whole-path clean-up operations of the curve engine that change the number of segments but not
// the shape beyond a tolerance: points at extrema, refitting and simplifying contours from
// samples, merging smoothly joined runs into single curves, and joining two-segment contours.
#pragma once

#include <cstdint>

#include "geometry/engine/bez_types.h"

// Splits curves in place at interior x and/or y extrema; false (and no tag check) when neither
// switch is set. Answers whether a curve was split.
bool BezPathInsertExtrema(BezPath* path, bool x, bool y);

// A refitted copy of every contour (the caller owns it). Angle in degrees.
BezPath* BezPathRefit(BezPath* path, double tolerance, double angle, int samples, bool x, bool y);
void BezContourRefit(BezPath* out, BezContour* contour, double tolerance, double angle,
                     int samples, uint8_t options, int* split_count);

// Refits every contour at tolerances relative to its size (one level, or all five in turn).
BezPath* BezPathSimplify(BezPath* path, bool x, bool y, bool all_levels);
void BezContourSimplify(BezPath* out, BezContour* contour, uint8_t options, bool all_levels);

// One cubic for the chain that starts at the segment's end and runs through the next n - 1
// segments, within the tolerance, keeping the chain's end tangents.
bool BezFitSegmentChain(const BezSegment* segment, int32_t n, double tolerance, int samples,
                        BezCurve* out);

// Merges runs of smoothly joined segments in every contour, then recomputes the bounds.
void BezPathForAllNodes(BezPath* path, double tolerance, bool keep_extrema);
void BezContourMergeSmooth(BezContour* contour, double tolerance, bool keep_extrema);

// One curve for each contour of exactly two drawn segments.
void BezPathJoinPairs(BezPath* path);

// The levels of simplification: tolerance as a fraction of the contour's diagonal, smoothness
// angle in degrees, samples per curve.
struct BezSimplifyLevel {
  double fraction;
  double angle;
  int samples;
};
inline constexpr BezSimplifyLevel kBezSimplifyLevels[] = {
    {0.01, 30.0, 16}, {0.025, 30.0, 16}, {0.05, 45.0, 12}, {0.1, 60.0, 8}, {0.2, 60.0, 8},
};

// Refitting as Clean Up does it for the four lower settings of its rigor: the em size divided
// by these, at 20 degrees and 16 samples per curve.
inline constexpr double kBezCleanUpDivisors[] = {1000.0, 500.0, 300.0, 200.0};
inline constexpr double kBezCleanUpAngle = 20.0;
inline constexpr int kBezCleanUpSamples = 16;
