// The Edit menu's glyph commands: copy (to the editor's own clipboard, or with the menu
// modifier key as pictures to the system clipboard), cut, paste (the copied items in turn,
// repeating when more glyphs are selected than were copied), clear (an empty glyph one em
// wide), copy widths, copy component. Changes go through the character command loop: one
// undoable command per glyph. The clipboards themselves are the platform services'.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "runtime/core/object.h"

namespace app::documents {

// The item pasted into the selected glyph at `index` when `count` items were copied.
int32_t PasteItemIndex(int32_t index, int32_t count);
// The provenance note of a copy: " %Font: <name>" and " %Notice: <notice>", each when the
// font has the entry; never longer than 65,533 bytes.
std::string ProvenanceNote(ObjRef font);
// Gives the first copy the font's notice trail with the note added once.
void AddProvenanceNote(ObjRef copy, ObjRef font);

// The clipboards: `exportTo` (flags, object or list) and `importFrom` (first kind, second
// kind, out list, view) → 0 when there is nothing to paste.
struct ClipboardService {
  std::function<void(int32_t flags, ObjRef items)> exportTo;
  std::function<int32_t(int32_t first, int32_t second, ObjRef* items, ObjRef view)> importFrom;
};
void SetClipboardService(ClipboardService service);
// The glyph copies for the internal clipboard: the edit copy of the path operations unless
// another copier is installed.
using GlyphCopier = ObjRef (*)(ObjRef glyph);
void SetGlyphCopier(GlyphCopier copier);

void DoCopy(ObjRef view);
void DoCut(ObjRef view);
// The clipboard's items for a paste into the view (artwork first, then bitmaps); null when
// there is nothing to paste.
ObjRef ImportClipboardItems(ObjRef view);
void DoPaste(ObjRef view);
void DoClearAction(ObjRef view, int32_t command);
void DoCopyWidths(ObjRef view);
// Copy component: for each selected glyph, a glyph holding one selected component that draws
// it (identity placement) and its width, to the internal clipboard.
void DoGetPart(ObjRef view);
// Pastes into the selected glyphs a component of the font's glyph numbered `number`, as Copy
// component of that glyph would (one undoable paste per glyph); nothing without a view and a
// font.
void PasteComponentOfGlyph(ObjRef view, ObjRef font, int32_t number);
// Whether Alt (the menu key) is held as the command runs.
bool MenuModifierHeld();

void InstallEditCommandMethods();
void ResetEditCommands();

}  // namespace app::documents
