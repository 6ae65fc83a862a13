// Rendering every glyph of a font window again, after the font's outlines or metrics changed
// wholesale (the font information dialog, a view command, saving).
#pragma once

#include "runtime/core/object.h"

namespace fontwindow {

// For the grid that shows the font: every glyph whose bounding box is not empty has its
// display character (made when missing) marked so that its bitmap and its rendering are made
// again, the grid's cell images are dropped and the grid is painted, at once with `drawNow`,
// otherwise when its window next paints. Nothing happens when no grid shows the font.
void FontViewRerenderAll(ObjRef font, bool drawNow);

}  // namespace fontwindow
