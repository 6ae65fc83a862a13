// The menu bar while an outline view is the key view: what its window offers the first time
// it becomes key (the view items, the snaps, the information and window items), and on every
// update the document's Save and Revert, Undo and Redo named after the glyph's commands, and
// the Edit, Element, Points and Hints items by what the edited glyph holds and has selected.
#pragma once

#include "runtime/core/object.h"

class OutlineView;

// Nothing unless `view_object` is the application's "KeyView".
void UpdateOutlineMenus(OutlineView& view, ObjRef view_object, bool becoming_key);
// The view is (or stops being) the application's "KeyView", stored without notification.
void SetKeyView(ObjRef view_object, bool key);
