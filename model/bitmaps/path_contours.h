// The contours of a document path as the scan converter and the previews take them: every
// segment through the path walk (quadratics raised to cubics, shapes generated), each point
// mapped through the transform.
#pragma once

#include <vector>

#include "model/bitmaps/scan_converter.h"
#include "runtime/core/object.h"
#include "runtime/numeric/transform_record.h"

namespace bitmaps {

// The path's contours in walking order; null transform for none. A subpath left open is
// closed by the walk's closing edge like any other.
std::vector<ScanContour> ContoursOfPath(ObjRef path, const XformRecord* transform);

// The same contour walked the other way round.
ScanContour ReversedContour(const ScanContour& contour);
void ReverseContour(ScanContour& contour);  // in place

}  // namespace bitmaps
