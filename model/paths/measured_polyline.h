// A path as a flat polyline with its running length, built by four callbacks (start a
// subpath, add a line point, add a flattened cubic, close a subpath) that the polyline walk
// of a path calls on the one record of the running build. Coordinates are 16.16. Slot 0 of the
// points holds the current point, slots 1 to count the points in order; a point whose x and y
// are both 0x80000000 breaks two subpaths. Main thread only, one build at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/numeric/fixed.h"

inline constexpr Fixed kPolylineBreak = static_cast<Fixed>(0x80000000u);
inline constexpr Fixed kPolylineLongest = 0x7FFF0000;  // 32767.0
inline constexpr int16_t kPolylineRoomStep = 100;
inline constexpr int16_t kPolylineMostPoints = 32000;

struct MeasuredPolyline {
  Fixed total_length = 0;  // at most 32767.0
  int32_t consumer_words[2] = {0, 0};
  int16_t count = 0;
  int16_t capacity = kPolylineRoomStep;
  bool closed = false;
  FixedPoint first{};
  FixedPoint subpath_start{};
  std::vector<FixedPoint> points = std::vector<FixedPoint>(kPolylineRoomStep + 2);

  const FixedPoint& Current() const { return points[0]; }
};

// The record the callbacks work on (none: they do nothing); the builder sets it for its walk.
void SetPolylineBuild(MeasuredPolyline* polyline);
MeasuredPolyline* PolylineBuild();

// Adds a line point, measuring the piece from the previous point (a break measures nothing);
// answers the new count. More than 32000 points raise -108 (the counts are 16-bit).
int16_t PolylineAddPoint(Fixed x, Fixed y);
// Starts a subpath: a break point first when points exist.
void PolylineMoveTo(Fixed x, Fixed y);
// Adds the flattened cubic from the current point; small coordinates are doubled together
// (at most 16 times) for precision and the points shifted back.
void PolylineCurveTo(Fixed x1, Fixed y1, Fixed x2, Fixed y2, Fixed x3, Fixed y3);
// Closes the subpath: its start again unless the last point is already there.
void PolylineClose();
