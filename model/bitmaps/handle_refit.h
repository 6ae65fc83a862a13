// The handles of a traced contour's curves fitted again to the walked boundary by least
// squares. The fitter accepts a curve once no point lies farther from it than the error limit,
// and a curve accepted so may still run along one side of the boundary for most of its length
// (a long straight edge running into a bend, for one): the area between them is lost or added
// to the glyph. The ends stay, and so do the directions of the handles at smooth points and
// extremes: smooth joins stay smooth and extremes stay upright or level.
#pragma once

#include <vector>

#include "geometry/fitting/sample_types.h"
#include "model/paths/path_types.h"
#include "runtime/core/object.h"

namespace bitmaps {

// Re-fits the handles of every curve of the closed contour `path`, fitted to the walked pixel
// centres `walk` and pushed out onto the pixels' edges, to the edges: the walk's points moved
// out by `offset` along the axis nearer the boundary's normal (`walk` in the fitter's units,
// clockwise round its region, the first point not repeated at the end). A corner's handle may
// turn; any other handle keeps its direction. A curve takes its new handles only when they
// bring its points nearer in the sum of squared distances and keep every point within `limit`
// of it or no farther than before. Leaves the path as it is when its on-curve points cannot be
// placed along the walk in order.
void RefitHandles(ObjRef path, const std::vector<SamplePoint>& walk, double offset, int limit);
// The same re-fit of a contour's triples read into a list (`closed`: whether the contour is);
// answers whether it placed the on-curve points along the walk and re-fitted the curves.
bool RefitHandles(std::vector<PathTriple>& triples, bool closed,
                  const std::vector<SamplePoint>& walk, double offset, int limit);

}  // namespace bitmaps
