// Rebuilding a cut outline path by path, as the knife's Alt variant does after a cut: either
// each open contour is closed on itself by a straight segment from its last point to its
// first, so that every piece of a cut contour becomes a closed shape of its own; or the open
// contours whose ends meet are joined back together, nearest ends first, a contour whose two
// ends meet being closed.
//
// Closing each piece keeps the filled area: the pieces of a contour cut by one straight line
// are closed by chords lying on that line, and the chords together enclose nothing, so the
// winding number off the line is the uncut contour's.
#pragma once

#include "runtime/core/object.h"

// A new composite path (the caller owns it) with copies of the composite's members, closed
// piece by piece (`close_each`) or with meeting ends joined; components are copied as they
// are and closed contours stay as they were.
ObjRef CompPathRejoin(ObjRef composite, bool close_each);
