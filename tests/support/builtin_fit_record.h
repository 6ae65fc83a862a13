// The program's built-in curve-fitting record (the "CFit" 1001 resource a new font starts with),
// for the tests and benchmarks that trace or fit without the program's resources loaded.
#pragma once

#include "geometry/fitting/sample_types.h"

namespace quill::testing {

constexpr CurveFitParams BuiltInFitRecord() {
  CurveFitParams p;
  p.maxError = p.lineTolerance = p.minLineLength = p.snapOffset = p.closeDistance = 2;
  p.tangentReach = 6;
  p.tangentPoints = 5;
  p.cornerAngle = 75;
  p.mergeDistance = 2;
  p.maxSpan = 1000;
  p.jogLength = 12;
  p.handleShrinkShift = 1;
  p.snapAxes = p.findExtrema = p.smoothConnectors = p.flatAsLine = 1;
  return p;
}

}  // namespace quill::testing
