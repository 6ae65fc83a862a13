// The menu bar while a bitmap view is the key view: the view and window items it offers, the
// outline-only items it does not, the Edit items by the glyph's selection and floating paste,
// the point-size steps by the strikes before and after, and Undo and Redo named after the
// glyph's commands.
#pragma once

#include "runtime/core/object.h"

namespace bitmaps {

class BitmapWindow;

void UpdateBitmapViewMenus(ObjRef menu, const BitmapWindow& window, ObjRef manager);

}  // namespace bitmaps
