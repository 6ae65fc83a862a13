// Characters and simple glyphs: a character's cubic outline prepared, made quadratic and
// laid into a BasicGlyph (with its point marks, implied points removed and its program), and
// a simple glyph turned back into a character of cubic paths. Also the path-list visitors
// that the glyph conversions and the composite-path queries share.
#pragma once

#include <cstdint>

#include "model/truetype/truetype_glyph_context.h"
#include "runtime/core/object.h"

// The simple glyph of a character: none for the space character without paths and for a
// character made only of components; an empty glyph for any other character without paths.
ObjRef CharToBasicGlyph(ObjRef character, TrueTypeGlyphContext& context);
// A new character (the context's character number and font) drawn from a simple glyph.
ObjRef BasicGlyphToChar(ObjRef glyph, TrueTypeGlyphContext& context);
// Appends the contours of a quadratic path (or of every path of a composite) to the
// context's current glyph.
void GlyphAddContours(ObjRef path, TrueTypeGlyphContext& context);

// Path-list visitors (run under MListEach and its searches).
struct ComponentOutlineCounts {
  int16_t components = 0;  // composite-kind paths: in a character's list, its components
  int16_t outlines = 0;
};
intptr_t PathCountKinds(ObjRef path, void* counts, ObjRef list, int32_t index);
intptr_t PathSumPointCount(ObjRef path, void* total, ObjRef list, int32_t index);
// Lowers the int32 value to IsClosed of the path: a start of 1 ends as 1 when all are closed.
intptr_t PathMinClosed(ObjRef path, void* value, ObjRef list, int32_t index);
// The path when it contains the other path (an ObjRef pointed to), else 0.
intptr_t PathContainsPathVisitor(ObjRef path, void* other, ObjRef list, int32_t index);

ComponentOutlineCounts CountCharacterPathKinds(ObjRef character);

// Attaches CharToGlyph (608) and GlyphToChar (609) of BasicGlyph and CompGlyph, and the
// program generators (616-618) of GlyphInstructions; the context travels as a pointer.
void InstallGlyphConversionMethods();
