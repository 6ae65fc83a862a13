// The corners a boundary walk through pixel centres rounds off: where two straight edges meet at
// a slant, the walk turns over a pixel or two short of the corner, whose true place is where
// the lines through the two edges' pixels meet. These are found here so that the tracer can put
// them into its point list at sub-pixel precision and the fitter keeps each edge on its line.
#pragma once

#include <vector>

#include "geometry/fitting/sample_types.h"
#include "model/bitmaps/crotch_corners.h"

namespace bitmaps {

// The corners of a closed walk where the straight edges before and after a point (each of 6 to
// 12 points whose steps keep their signs in x and in y, none more than 0.6 pixel off the line
// fitted through them) turn by more than `cornerAngle` degrees (and 30 at the least), a turn
// the fitter keeps as a corner, and their lines meet within 6 pixels of the point, more than a
// quarter pixel from it, on past the edge before and short of the edge after. Answers them ordered by `after`, at most one a
// corner: of the points that would each give the same corner, the one whose edges fit best.
std::vector<CrotchCorner> FindEdgeCorners(const std::vector<SamplePoint>& pts, int cornerAngle);

}  // namespace bitmaps
