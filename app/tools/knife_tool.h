// The knife tool: a straight line dragged across the glyph being edited cuts its contours
// where the line crosses them into open pieces (Shift snaps the line to 0, 45 or 90 degrees
// about where the drag began); a click cuts the contour under the pointer there. With Alt
// the pieces are then closed on themselves, so that each becomes a shape of its own. The cut
// is one undoable "Knife tool" command; a line that crosses nothing changes nothing.
#pragma once

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

namespace app::tools {

// The undo name of the cut.
inline constexpr int16_t kKnifeCommandNumber = 1002;

// The knife's line for the anchor and the pointer: with `constrain` the pointer snaps to the
// horizontal, vertical or diagonal through the anchor.
void KnifeLine(FixedPoint anchor, FixedPoint pointer, bool constrain, FixedPoint& start, FixedPoint& end);

// The character's path cut along the line from `start` to `end`: a new composite path (the
// caller owns it, every point deselected), or none when the line crosses nothing. A click
// (start = end) cuts across the segment within `tolerance` of the point, if any. With
// `rejoin` the pieces are closed on themselves.
ObjRef KnifeCutPath(ObjRef character, FixedPoint start, FixedPoint end, FixedPoint tolerance, bool rejoin);

// Attaches the methods of KnifeTool.
void InstallKnifeToolMethods();

}  // namespace app::tools
