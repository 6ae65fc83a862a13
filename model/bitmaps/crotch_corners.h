// The corners a boundary walk through pixel centres cannot record: where a slanted edge meets a
// horizontal or vertical run at a concave corner, the walk turns from the slanted edge's last
// pixel, one row or column off the run, straight onto the run. The true corner lies between
// pixel centres, where the run's line and the slanted edge's line meet; these are found here
// so that the tracer can put them into its point list at sub-pixel precision.
#pragma once

#include <cstddef>
#include <vector>

#include "geometry/fitting/sample_types.h"

namespace bitmaps {

// A corner to insert between points `after` and `after + 1` (the last point's successor being
// the first) of a closed walk, in the walk's own pixel coordinates.
struct CrotchCorner {
  size_t after = 0;
  double x = 0;
  double y = 0;
};

// The crotches of a closed walk that runs clockwise (y up) round its region, the region on its
// right: where a straight run (at least 8 equal axial steps, or 3 or more ending in a turn of a
// right angle or more) starts or ends at a concave turn from or to a slanted edge, the corner
// goes where the run's line and the line fitted through the edge's last pixels meet, if that
// lies behind the run's end pixel and at most 6 pixels behind it.
// Answers them ordered by `after`, at most one a gap.
std::vector<CrotchCorner> FindCrotchCorners(const std::vector<SamplePoint>& pts);

}  // namespace bitmaps
