// The document's display strike: the bitmap font of size 24 in its screen cache, whose
// characters stand for the glyphs in the font window's cells and carry their cached
// renderings (the preview cache of glyph_preview.h).
#pragma once

#include <cstdint>

#include "runtime/core/object.h"

namespace bitmaps {

inline constexpr int32_t kDisplayStrikeSize = 24;

// The display strike of the document, made when missing and `create` is set; null otherwise.
ObjRef DisplayStrike(ObjRef document, bool create);

// For every character of the font, in code order, whose character exists in its document's
// display strike (made when missing): the cached rendering is let go and the character marked
// out of date, so that the rendering is made again. With `drop` the rendering is freed
// through the display character's own road; without it, it is only taken out of the cache, as
// a document being read or written asks.
void FontViewVisitGlyphBitmaps(ObjRef font, bool drop);

}  // namespace bitmaps
