// The glyph picture renderer of the PICT generator: the request's glyphs (its glyph list, else
// the characters of its sample text, else every glyph of the font in code order) set where the
// sample layout places them at the request's size, filled by the program's scan converter
// into one one-bit image. With a stream the image is written into it as a PICT picture; without
// one it is left in the request's result as a new bitmap object (class QKBitmap, the caller's
// to release) for the clipboard.
#pragma once

#include "model/bitmaps/mono_bitmap.h"
#include "runtime/core/object.h"
#include "runtime/io/stream.h"
#include "ui/framework/file_dialogs/file_prompts.h"

namespace generate {

// The size used when the request names none (points, one pixel each).
inline constexpr Fixed kDefaultPictureSize = 72 << 16;

// The picture's image: one pixel per unit of the layout, the top row first; the layout's
// height is extended by the font's descent so that the last line keeps its descenders.
bitmaps::MonoBitmap GlyphPictureImage(ObjRef font,
                                      const ui::framework::GraphicExportRequest& request);

void RenderGlyphPicture(ObjRef font, MStream* stream, ui::framework::GraphicExportRequest& request);

}  // namespace generate
