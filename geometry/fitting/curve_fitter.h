// The exact-fit segment fitter of autotrace: control points solved from samples of the stretch,
// handles held horizontal or vertical at extreme points, a fixed cascade of sample choices,
// handle nudges that lower the error, and smooth joins completed by the following segment.
#pragma once

#include <cstdint>

#include "geometry/fitting/sample_types.h"

// Fits one segment from classified point a to b; true when it was emitted or deferred to the
// next call (a smooth end), false with the point at which the stretch must be split.
bool FitCurveSegment(SampleFitContext& cx, int a, int b, int16_t* split);
// Emits a deferred segment as it stands.
void CompleteDeferredSegment(SampleFitContext& cx);
