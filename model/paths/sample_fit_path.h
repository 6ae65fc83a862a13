// The integer sample fitter's result as a cubic path: the drawing pen's stroke samples and the
// traced boundary pixels of autotrace become a new CubicPath.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/fitting/sample_types.h"
#include "runtime/core/object.h"

// Fits points[0..count) (rewritten and shortened in place) and answers a new CubicPath owned by
// the caller, with coordinates as the points' integers in 16.16. mode is kFitModePen (look for
// pen weights) or kFitModeAutotrace; unit is the size of one input step in point units. weighted,
// when given, is set to whether the sequence carried weights and a path was made. A failure
// while the path is built frees it and is raised again.
ObjRef FitSamplesToPath(const CurveFitParams& params, std::vector<SamplePoint>& points, int mode,
                        bool* weighted, int16_t unit, int16_t count);
