// The bitmap window's Marquee: selects a rectangle of pixels and drags selections and
// floating pastes, each change one undoable command.
#pragma once

namespace bitmaps {

// Attaches the methods of MarqueeTool (InstallBitEditToolMethods calls it).
void InstallMarqueeToolMethods();

}  // namespace bitmaps
