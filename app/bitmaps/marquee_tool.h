// The bitmap window's Marquee: selects a rectangle of pixels and drags selections and
// floating pastes, each change one undoable command.
#pragma once

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"

namespace bitmaps {

// Whether the Marquee hovering at the point (view units) shows its move instance: the point
// lies on the floating paste's box, or without a paste on the selection (pixel edges, edges
// included); elsewhere the select instance.
bool MarqueeHoverMoves(ObjRef character, FixedPoint point);

// Attaches the methods of MarqueeTool (InstallBitEditToolMethods calls it).
void InstallMarqueeToolMethods();

}  // namespace bitmaps
