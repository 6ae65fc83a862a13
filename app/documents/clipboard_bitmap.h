// A bitmap another program put on the system clipboard, pasted as a new character of the
// current font: the picture becomes the character's only image ("bits"), fitted to the font
// by the paste's modifier keys (in a bitmap view it keeps its pixels), and the character has
// no outline.
#pragma once

#include "runtime/core/object.h"

namespace app::documents {

// The new character (number -1, not in the font), or none when the clipboard cannot be opened
// or holds no bitmap.
ObjRef ImportBitmapFromClipboard(ObjRef view);

}  // namespace app::documents
