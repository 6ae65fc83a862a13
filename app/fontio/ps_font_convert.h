// The font dictionary that a PostScript font program left in the interpreter, converted into
// a new `OutlineFont` of the document: units per em and the glyph transform from
// `FontMatrix`, names and metrics, the encoding and each glyph's character number, blue
// zones and stem snaps from `Private` (blended for Multiple Master fonts), and every glyph
// through the Type 1 or the program's own Type 3 interpreter.
#pragma once

#include "runtime/core/object.h"

namespace fontio {

// The new font (count 0: the caller's document takes it). Failures: 1003 for a dictionary
// without encoding, glyph dictionary, `FontMatrix` or `FontType` (or a Type 3 font without
// `BuildChar`), the user's Cancel, -108 for a line or curve before any contour, and what the
// document model raises. Glyphs whose programs overflow or underflow the operand stack, or
// lack a mark, are dropped.
ObjRef PSFontReadConvertFont(ObjRef fontDict);

}  // namespace fontio
