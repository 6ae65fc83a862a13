// The bounds of outlines remembered by a description of everything their walk reads, for the
// updates that measure every character of a font again though few of them have changed.
#pragma once

#include "runtime/core/object.h"
#include "runtime/numeric/rect.h"

// A round of measuring (one update over a font's characters) for the life of the object: the
// bounds the last round met are kept for this one, the rest dropped, so that what is
// remembered stays within one font's outlines. A round begun inside another is part of it.
class PathBoundsRound {
 public:
  PathBoundsRound();
  ~PathBoundsRound();
  PathBoundsRound(const PathBoundsRound&) = delete;
  PathBoundsRound& operator=(const PathBoundsRound&) = delete;
};

// As PathGetBBox. Within a round, an outline of cubic contours, or a composite of cubic
// contours and of components placed in the plane whose characters are cubic contours, takes
// the bounds of an outline met this round or the last with the same description; any other
// outline, and every outline outside a round (single edits), is measured.
void PathGetBBoxRemembered(ObjRef path, Rect& out);
