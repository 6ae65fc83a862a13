// The document view base (`QKView`): every view that shows a document (glyph grid, outline,
// bitmap and metrics views) is linked to its document's manager, carries the whole-glyphs
// flag, and performs the document menu commands. A command acts on the glyphs of the fact
// "CharSelection" and the font of the fact "Font", never on the view's own selection; each
// glyph it changes is one undoable command.
#pragma once

#include <cstdint>

#include "runtime/core/object.h"

namespace app::documents {

// View flags: bit 0, the view acts on whole glyphs (the glyph grid).
inline constexpr uint32_t kViewWholeGlyphs = 0x1;

void SetViewUserFlags(ObjRef view, uint32_t flags);
uint32_t ViewUserFlags(ObjRef view);
// The document manager (retained by the view; null detaches).
void DVSetDocMan(ObjRef view, ObjRef manager);
ObjRef DVGetDocMan(ObjRef view);

// An edit routine of the character command loop: it gets the glyph's command standing in for
// the glyph, its data and the glyph's position in the selection.
using CharEditRoutine = void (*)(ObjRef command, void* data, int32_t index);
// The character command loop: one `EDictCommand` (number `command`) per selected glyph, the
// routine run against it (or, without one, `message` sent to it with (data, index)), then
// performed. Progress shows the command's text; glyphs done before a failure stay done.
void ViewDoCharCommand(ObjRef view, CharEditRoutine routine, MessageId message, void* data, int32_t command);
// Performs a ready-made command on one glyph with the glyph's blackboard attached and pushed.
// A command that fails before it was performed is freed.
void PerformCharCommand(ObjRef manager, ObjRef command, ObjRef glyph);

// Enables Save, Save all, Revert to saved and Clear kerning for the document.
void UpdateDocMenuItems(ObjRef menu, ObjRef document);

// The busy cursor while a command runs: on when made, off when it goes.
struct BusyCursorScope {
  BusyCursorScope();
  ~BusyCursorScope();
  BusyCursorScope(const BusyCursorScope&) = delete;
  BusyCursorScope& operator=(const BusyCursorScope&) = delete;
};

// The current selection and font, from the facts.
ObjRef CurrentSelection();
ObjRef CurrentFont();

void InstallDocumentViewMethods();
void ResetDocumentViews();

}  // namespace app::documents
