// Undoable edits of indexed objects: `PsOpCommand` records puts (an object stored at an
// index) and swaps (two indexes exchanged) on anything that answers the element messages
// PsOpGet and PsOpPut (interpreter arrays and views, encoding lists and similar lists of the
// document). Applying an entry exchanges state: a put stores its value and keeps the element
// it replaced in its place, so the same step serves do, undo and redo. DoIt applies the
// entries first to last, UndoIt last to first, so a sequence of puts and swaps on the same
// indexes undoes exactly. The glyph edit command forwards its index edits to one.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"

namespace app::undo {

ObjRef NewPsOpCommand();
// Appends a put of `value` at `index` of `target` (both retained).
void CmdPsOpPut(ObjRef command, ObjRef target, int32_t index, ObjRef value);
// Appends a swap of the elements i and j of `target` (retained).
void CmdPsOpSwap(ObjRef command, ObjRef target, int32_t i, int32_t j);
bool PsOpCommandEmpty(ObjRef command);
int32_t PsOpCommandCount(ObjRef command);

void InstallPsOpCommandMethods();

}  // namespace app::undo
