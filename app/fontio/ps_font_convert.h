// The font dictionary that a PostScript font program left in the interpreter, converted into
// a new `OutlineFont` of the document: units per em and the glyph transform from
// `FontMatrix`, names and metrics, the encoding and each glyph's character number, blue
// zones and stem snaps from `Private` (blended for Multiple Master fonts), and every glyph
// through the Type 1 or the program's own Type 3 interpreter.
#pragma once

#include <cstddef>
#include <optional>

#include "runtime/core/object.h"

namespace fontio {

// The new font (count 0: the caller's document takes it). Failures: 1003 for a dictionary
// without encoding, glyph dictionary, `FontMatrix` or `FontType` (or a Type 3 font without
// `BuildChar`), the user's Cancel, -108 for a line or curve before any contour, and what the
// document model raises. Glyphs whose programs overflow or underflow the operand stack, or
// lack a mark, are dropped.
//
// `keeping`, for tests: its room, when set, replaces the room computed for the decrypted
// subroutines the conversion keeps (0 decrypts each subroutine at every call), and on return
// it holds how many subroutines were kept.
struct SubroutineKeeping {
  std::optional<size_t> room;
  size_t kept = 0;
};
ObjRef PSFontReadConvertFont(ObjRef fontDict, SubroutineKeeping* keeping = nullptr);

// The bytes the decrypted subroutines of `subrs` (a Type 1 `Subrs` array, or none) may keep:
// the bytes their strings' storages hold, each storage counted once however many views of it
// stand in the array; elements that are not strings count nothing.
size_t SubroutineRoom(ObjRef subrs);

}  // namespace fontio
