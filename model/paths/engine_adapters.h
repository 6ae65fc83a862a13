// The adapters between application paths and curve engine paths: an application path's
// segments appended to an engine path, an engine path's contours turned into new cubic paths,
// and a hand-drawn stroke's triples appended as one open contour that carries pen widths.
//
// Coordinates cross as 16.16 fixed values on the application side and doubles in outline
// units on the engine side (FixedToDouble in, DoubleToFixed out).
#pragma once

#include "geometry/engine/bez_types.h"
#include "model/paths/path_types.h"
#include "runtime/core/object.h"

// Appends the path's contours to the engine path, one contour each, in walking order.
void PathToEngine(BezPath* engine, ObjRef path);
// Appends one new cubic path per engine contour to the list, in the engine's order (its newest
// contour first); with `select`, every point of each new path is selected. The engine path
// is not changed.
void EngineToPath(BezPath* engine, ObjRef list, bool select);
// Appends the path's triples as one open contour: each triple's pen width is the flags field of
// its outgoing control read as a signed count of eighths of a unit. Answers the smallest
// positive width met (or the first nonzero one while none was positive), in 16.16.
Fixed PathTriplesToEngine(BezPath* engine, ObjRef path);
