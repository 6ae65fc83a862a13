// Small builders and checks shared by the curve engine tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "geometry/engine/bez_path.h"
#include "geometry/engine/bez_types.h"
#include "geometry/engine/engine_state.h"

// Runs body inside a failure frame and answers the failure code (0 when none was raised).
int16_t FailureCodeOf(const std::function<void()>& body);

// A closed polygon contour appended to the path (moveto, linetos, closepath).
void AddPolygon(BezPath* path, const std::vector<BezPoint>& points);
// An axis-parallel square; clockwise (y up) when cw, else counterclockwise.
void AddSquare(BezPath* path, double x, double y, double side, bool cw);

// The contours of a path in list order.
std::vector<BezContour*> ContoursOf(BezPath* path);

// The walk of a path as text: "M x y", "L x y", "C ...", "Z", "G" tokens separated by blanks.
std::string WalkText(BezPath* path);

// Resets the engine (live paths, scratch state, abort hook) after a test.
struct EngineCleanup {
  ~EngineCleanup() { BezEngineReset(); }
};

// Signed area of a contour by flattening (positive for counterclockwise with y up).
double ContourArea(const BezContour* contour);
// Sum of the signed areas of all contours of a path.
double PathArea(BezPath* path);

// Largest value of `distance` at points sampled along every segment of the path.
double MaxOverSamples(BezPath* path, const std::function<double(BezPoint)>& distance);
// Largest distance from the circle (centre, radius) of points sampled along every segment.
double MaxDistanceFromCircle(BezPath* path, BezPoint centre, double radius);
// Drawn segments of every contour of the path.
int DrawnSegmentCount(BezPath* path);
