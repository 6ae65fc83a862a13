// Characters made of components and TrueType composite glyphs: a character's components
// become the elements of a CompGlyph (character numbers until the font is written), a
// composite glyph read from a font becomes a character of component paths, and after all
// glyphs are written one pass resolves the character numbers into glyph indices in place
// and measures the composite maxima of 'maxp'.
#pragma once

#include <cstdint>

#include "model/truetype/truetype_glyph_context.h"
#include "runtime/core/object.h"

// Component offsets are divided by the component's scale; the glyph then says so.
inline constexpr uint16_t kCompScaledOffset = 0x0800;

// A new composite glyph for a character with components, or none.
ObjRef CharToCompGlyph(ObjRef character, TrueTypeGlyphContext& context);
// A new character (the context's number and font) of component paths.
ObjRef CompGlyphToChar(ObjRef glyph, TrueTypeGlyphContext& context);

struct CompGlyphTotals {
  uint16_t points = 0;
  uint16_t contours = 0;
  uint16_t elements = 0;
  uint16_t depth = 0;
};
// Totals of a glyph read back from the written 'glyf' data (the context's stream, glyf
// base and loca). Components that refer back to a glyph being measured count nothing.
CompGlyphTotals CompGlyphStats(int32_t glyph_index, TrueTypeGlyphContext& context);
// Resolves the character numbers of every composite glyph from index 2 up to the next
// glyph index, rewrites each in place and raises the context's composite maxima.
void CompGlyphResolveAll(TrueTypeGlyphContext& context);
