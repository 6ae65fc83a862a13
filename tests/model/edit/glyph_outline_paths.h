// Real glyphs (read by FreeType, tests/geometry/glyph_outlines.h) as character outlines: one
// closed cubic contour per glyph contour in a composite path, cleaned up as a read font's are.
#pragma once

#include "runtime/core/object.h"
#include "tests/geometry/glyph_outlines.h"

// A new outline; the caller frees it.
ObjRef OutlineOfGlyph(const GlyphOutline& glyph);
