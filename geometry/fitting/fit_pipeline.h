// The driver of the integer sample fitter: classifies a dense sequence of sample points, removes
// noise and redundant points and fits the stretches between classified points with cubic
// segments, emitting the result path's triples into a sink.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/fitting/sample_types.h"

// Fits points[0..count) (rewritten and shortened in place). mode is kFitModePen (look for pen
// weights) or kFitModeAutotrace; unit is the size of one input step in point units. weighted,
// when given, is set to whether the sequence carried weights and triples were emitted.
void FitSamples(const CurveFitParams& params, std::vector<SamplePoint>& points, int mode,
                bool* weighted, int16_t unit, int16_t count, FitTripleSink& sink);
// Fits the stretch from classified point a to b, splitting it where a fit fails.
void FitSampleSpan(SampleFitContext& cx, int a, int b);
// One segment from a to b with the fitter the parameters select; false with a split index.
bool FitSampleSegment(SampleFitContext& cx, int a, int b, int16_t* split);
