// Real glyphs (read by FreeType, tests/geometry/glyph_outlines.h) as character outlines: one
// closed cubic contour per glyph contour in a composite path, cleaned up as a read font's are.
#pragma once

#include <vector>

#include "runtime/core/object.h"
#include "tests/geometry/glyph_outlines.h"

// A new outline; the caller frees it.
ObjRef OutlineOfGlyph(const GlyphOutline& glyph);

// One character of `font` per glyph, numbered from 1 in the glyphs' order, each holding its
// glyph's outline; the characters are retained for the caller.
std::vector<ObjRef> CharactersOfGlyphs(ObjRef font, const std::vector<GlyphOutline>& glyphs);
