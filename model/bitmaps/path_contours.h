// The contours of a document path as the scan converter and the previews take them: every
// segment through the path walk (quadratics raised to cubics, shapes generated), each point
// mapped through the transform.
#pragma once

#include <vector>

#include "model/bitmaps/scan_converter.h"
#include "runtime/core/object.h"
#include "runtime/numeric/transform_record.h"

namespace bitmaps {

// Receives a path's contours as they are walked: each contour's start, then its segments in
// order. A contour may have no segments.
class ContourSink {
 public:
  virtual void Start(const ScanPoint& start) = 0;
  virtual void Segment(const ScanSegment& segment) = 0;

 protected:
  ~ContourSink() = default;
};

// The path's contours in walking order handed to `sink` as they are walked, without being
// gathered; null transform for none. Segments before any start go to a contour started at the
// walk's current point. The sink must change no path (the walk reads points where they lie).
void WalkPathContours(ObjRef path, const XformRecord* transform, ContourSink& sink);

// The path's contours gathered, those without segments left out. A subpath left open is
// closed by the walk's closing edge like any other.
std::vector<ScanContour> ContoursOfPath(ObjRef path, const XformRecord* transform);

// The same contour walked the other way round.
ScanContour ReversedContour(const ScanContour& contour);
void ReverseContour(ScanContour& contour);  // in place

}  // namespace bitmaps
