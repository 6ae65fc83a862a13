// The drawing tools' last step: a new path appended to the first edited character's outline,
// every point of it deselected, as one undoable command.
#pragma once

#include <cstdint>

#include "geometry/engine/bez_types.h"
#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

namespace app::tools {

// Takes over `path` (a counted reference the caller gives up, also on failure). Raises
// failure (0, 0) without an edited character; nothing changes then.
void AddPathAsCommand(ObjRef manager, ObjRef path, int16_t command_number);
// A pen stroke's variant: the outline's contours are added in place of the path when an
// outline is given (both are taken over: the path released, the engine path freed), then open
// contours whose ends lie within `join_within` are joined, nearest first, so that a stroke
// begun or ended on the end of an open path continues it.
void AddStrokeAsCommand(ObjRef manager, ObjRef path, BezPath* outline, Fixed join_within, int16_t command_number);

}  // namespace app::tools
