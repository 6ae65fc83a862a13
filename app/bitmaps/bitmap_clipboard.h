// Copy and Paste of the bitmap window: Copy puts the floating paste, or else the selected
// pixels, on the clipboard; Paste makes the clipboard's bitmap the character's floating
// paste (stretched into the selection when there is one) in one undoable step.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

namespace bitmaps {

inline constexpr int16_t kPasteCommand = 160;

void CopyBitmapSelection(ObjRef character);

// `point_size` and `outline_em` scale a glyph that the outline view copied (its bitmap is at
// the outline font's scale); `view` is the one the clipboard import may ask about.
void PasteBitmap(ObjRef character, ObjRef manager, int32_t point_size, Fixed outline_em, ObjRef view);

}  // namespace bitmaps
