// The selection tool (SelectTool), the outline window's arrow, for the points of the glyphs
// being edited (the application fact "CharSelection"): a click picks the on-curve point under
// the pointer and changes the selection (a plain click keeps a selection it hits, else
// selects only the point; Shift toggles; a double click selects the point's whole contour),
// a drag moves every selected point with its handles, and a drag from empty space selects
// the points inside the rectangle. On release a move becomes one undoable command ("Move",
// the glyph's path exchanged for the moved copy) performed through the document manager.
//
// Components, metrics lines, guides, hints, zones and curve segments are not picked here:
// their hit test and their edits belong to the path operations.
//
// The tool's record adds to ControlTool's: the hit character, the hit kind (-1 nothing, 0 the
// selection), the hit detail (contour << 16 | triple) and the hit reference point.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

inline constexpr int32_t kSelectToolRecordSize = 68;
// The undo name of a move (an action name).
inline constexpr int16_t kMoveCommandNumber = 1016;

struct SelectToolHit {
  ObjRef character = kNullObject;
  int32_t kind = -1;
  int32_t detail = 0;
  FixedPoint reference{0, 0};
};
SelectToolHit GetSelectToolHit(ObjRef tool);

void InstallSelectToolMethods();
