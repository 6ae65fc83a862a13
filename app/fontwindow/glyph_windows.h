// Opening a glyph's outline or bitmap window from the font window (a double click in the
// grid, Return, New Bitmap): the entries the glyph window libraries provide, installed by the
// shell at start-up.
#pragma once

#include <cstdint>
#include <functional>

#include "runtime/core/object.h"

namespace fontwindow {

// Opens the glyph's window over the font window and answers the new window.
using GlyphWindowOpener = std::function<ObjRef(ObjRef font_window, int32_t code)>;
using OutlineWindowOpener = GlyphWindowOpener;
void SetOutlineWindowOpener(GlyphWindowOpener opener);
void SetBitmapWindowOpener(GlyphWindowOpener opener);

// The outline window of the glyph at the code; raises the pending-service failure while no
// opener is installed. The licence warning and hooks of an opened outline window follow.
ObjRef DoOpenOutlineChar(ObjRef font_window, int32_t code);
// The bitmap window of the glyph at the code; raises the pending-service failure while no
// opener is installed.
ObjRef DoOpenBitmapChar(ObjRef font_window, int32_t code);

}  // namespace fontwindow
