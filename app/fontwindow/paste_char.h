// Pasting one clipboard item into a glyph of the grid: its outline with style and width, its
// bitmaps (into the background character of the code when the glyph keeps none), its hints,
// and the font-level notice list that travels with it; a width alone when it brings neither
// outline nor bitmap. The target is a character or the edit command standing for it, so that
// every change is undoable.
#pragma once

#include "runtime/core/object.h"

namespace fontwindow {

// Raises -108 when a bitmap has no bitmap list to go to.
void PasteChar(ObjRef source, ObjRef target);

}  // namespace fontwindow
