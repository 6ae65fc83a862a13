// Opening a glyph's outline window from the font window (a double click in the grid, Return):
// the one entry the outline window library provides, installed by the shell at start-up.
#pragma once

#include <cstdint>
#include <functional>

#include "runtime/core/object.h"

namespace fontwindow {

using OutlineWindowOpener = std::function<ObjRef(ObjRef font_window, int32_t code)>;
void SetOutlineWindowOpener(OutlineWindowOpener opener);

// The outline window of the glyph at the code; raises the pending-service failure while no
// opener is installed.
ObjRef DoOpenOutlineChar(ObjRef font_window, int32_t code);

}  // namespace fontwindow
