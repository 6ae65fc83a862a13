// Removing a point from a contour without losing its shape: the two curves on either side of
// the point become one curve from the point before it to the point after it, keeping the
// directions in which the contour leaves the one and reaches the other, with handle lengths
// chosen so that the new curve runs as close as it can to the old two (least squares over
// points sampled along them).
#pragma once

#include "model/paths/cubic_path.h"

// A segment-walk routine (PathTripleSegForAll): removes the current point — always, or only
// when selected if `only_selected` points to true — merging its two curves into one. At the
// free end of an open contour the point and its one segment simply go. Never stops the walk.
bool SegmentRemovePoint(SegmentWalkRecord& record, void* only_selected);
