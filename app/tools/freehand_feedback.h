// What the variable-weight and calligraphic pens show while a stroke is drawn: the piece of
// the stroke between two samples as the pen would leave it, in black on the current canvas.
#pragma once

#include "app/tools/freehand_stroke.h"
#include "runtime/numeric/fixed.h"
#include "runtime/numeric/rect.h"

namespace app::tools {

// The calligraphic pen fills the quad its nib sweeps from `from` (nib `from_width` wide) to
// `to` (`to_width`), or draws a thin nib mark for a single point; the variable-weight pen fills
// a disc of each width at its point and the band between them. Every point drawn extends
// `drawn`. Nothing is drawn for the plain pen.
void StrokeDrawSegment(const FreehandMode& mode, FixedPoint from, FixedPoint to, Fixed from_width, Fixed to_width,
                       Rect& drawn);

}  // namespace app::tools
