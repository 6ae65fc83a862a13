// Icons: small 1-bit bitmaps (class `Icon`, below the document model's `Bitmap`) made from
// packed rows and highlighted by inverting their pixels. The pixels are the bitmap's own; the
// icon reaches them only through the bitmap messages, which the document model attaches.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"

namespace ui::framework {

// Instance field after the bitmap's: the highlight flags (bit 0: highlighted).
inline constexpr int32_t kIconHiliteOffset = 66;

// A new icon of `height` rows of `width` pixels; `rows` holds height rows of (width + 7) / 8
// bytes each, top row first, the first pixel of a row in the high bit of its first byte.
ObjRef NewIcon(ClassId cls, int16_t height, int16_t width, const uint8_t* rows);
// Sets or clears the highlight; the pixels are inverted when it changes.
void HiliteIcon(ObjRef icon, bool on);
bool IconHilited(ObjRef icon);

void InstallIconMethods();

}  // namespace ui::framework
