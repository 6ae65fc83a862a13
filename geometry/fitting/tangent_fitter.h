// The tangent-handle segment fitter of the drawing pen: handle directions come from the point
// tangents (or the calligraphy pen's angle), and the two handle lengths are searched.
#pragma once

#include <cstdint>

#include "geometry/fitting/sample_types.h"

// Fits one segment from classified point a to b; true when it was emitted, false with the point
// at which the stretch must be split.
bool FitSegmentWithTangents(SampleFitContext& cx, int a, int b, int16_t* split);
// The point between the quarters of the stretch whose direction lies closest (within 5 degrees)
// to the pen angle or its normal; -1 when none does.
int PenAngleSplit(const SampleFitContext& cx, int a, int b);
// The tangent of a point whose direction lies near the pen angle, snapped to the pen direction,
// its normal or its reverse.
SampleVector SnapTangentToPen(SampleVector tangent, int penAngle);
