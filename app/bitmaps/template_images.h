// The images of a template character (the bitmaps in its `bits`) drawn behind an outline in
// light grey, each where its transform puts it.
#pragma once

#include "runtime/core/object.h"
#include "runtime/numeric/rect.h"

namespace bitmaps {

// Draws every image of the character's `bits` on the graphics state's canvas, in light grey
// (0xC0C0 in each component) with drawing mode 2; an image that cannot be drawn shows its
// transformed frame instead. Answers the user rectangle the images cover (their outer pixel
// edges; empty when there are none). The bitmap colour is black again afterwards.
Rect DrawTemplateImages(ObjRef character);

}  // namespace bitmaps
