// The classification and simplification steps of the sample fitting pipeline: corners and
// turn angles, extreme points, straight runs, collinear points, axis snapping, the merging of
// close points and the pen-weight steps. Each edits the kinds and positions of the context's
// points and deletes points in place.
#pragma once

#include "geometry/fitting/sample_types.h"

// Cuts the fading tail of a weighted stroke; sets the count.
void TrimWeightTail(SampleFitContext& cx);
// Marks the local extremes of the pen weight as smooth points.
void MarkWeightExtremes(SampleFitContext& cx);
// Spreads every run of corners onto the first point after it.
void SpreadCornerRuns(SampleFitContext& cx);
// Stores turn angles, makes corners, tightens two-sample corners and thins close corners.
void ClassifyCorners(SampleFitContext& cx);
// End kinds: 32 for both ends of an open sequence; 66 or 32 for a closed sequence's first point.
void SetEndKinds(SampleFitContext& cx);
// Marks the horizontal and vertical extremes of the sequence.
void InsertExtremes(SampleFitContext& cx);
// Makes the stretch s..e a straight line or one extreme point of the given kind; returns the
// number of points deleted.
int InsertRun(SampleFitContext& cx, int s, int e, uint8_t kind);
// Turns long runs of equal y (then equal x) into straight lines.
void FindStraightRuns(SampleFitContext& cx);
bool RemoveCollinear(SampleFitContext& cx);
bool SnapToAxes(SampleFitContext& cx);
void MergeClosePoints(SampleFitContext& cx);
// Connectors with a tangent on both sides become smooth points.
void SmoothConnectors(SampleFitContext& cx);
