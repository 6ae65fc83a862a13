// Copy, Cut and Paste in the outline view. Copy puts the selected parts of the edited glyph
// (its selected contours and points, without hints) on the editor's own clipboard, or with
// Alt as pictures on the system clipboard, with a trail text naming the font; with nothing
// selected the whole glyph is copied as the font window copies it. Cut copies and then
// clears. Paste is the document view's: one undoable command per glyph of the character
// selection, glyph i taking clipboard item i mod n, which lands through PasteChar below.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"

class OutlineView;

void OutlineCopySelection(OutlineView& view, ObjRef view_object, bool to_system);
// Adds the source's paths (and images, or its width when it brings neither) to the target,
// a character or an edit command standing in for one; answers what changed. Pasted
// components announce "RefsChanged" so that the document re-links who uses whom. Images go
// to the template character (the edit command is switched over to it) and, with paths
// pasted too, only when it has images already.
inline constexpr uint32_t kPastedPath = 0x1;
inline constexpr uint32_t kPastedImages = 0x2;
inline constexpr uint32_t kPastedWidth = 0x4;
inline constexpr uint32_t kPastedStyle = 0x8;
uint32_t OutlinePasteChar(ObjRef source, ObjRef target, ObjRef template_character);

// DoCopy, DoCut, DoPaste and PasteChar of the outline view.
void InstallOutlineClipboardMethods();
