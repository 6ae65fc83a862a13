// The Transform command's whole-glyph route that records only what it changes: a copy of the
// points of the character's contours is transformed, and the command's undo record keeps it in
// one flat block (with the hints' transformed copy) instead of a copy of the whole glyph; doing
// the command exchanges the block with the contours' points, undoing exchanges them back.
#pragma once

#include "app/tools/transform_steps.h"
#include "runtime/core/object.h"

namespace app::tools {

// TransformGlyph of the whole glyph through the glyph edit command `command`, with the same
// entries, notices and results, for a command that has not made its working copy yet and a
// character whose outline is a composite of distinct cubic contours nothing else holds, with
// no placed bitmaps, and a flat chain without scaling steps. Answers false, having done
// nothing, for anything else.
bool TransformWholeOutlineInPlace(ObjRef command, const TransformSettings& settings);

}  // namespace app::tools
