// The glyph grid as a follower of its font and as the key view. Given its document's manager,
// the grid listens to the font's blackboard for "DictChanged": an edited glyph is drawn again
// (in whatever window it was edited), and the document is marked changed. While its window
// is the key window the font's blackboard sits on the application's stack (so that commands
// and undo find the font's), "CharSelection" refreshes the toolbar, and the menu bar shows
// what a glyph grid can do with its selection.
#pragma once

#include "runtime/core/object.h"

namespace fontwindow {

// The menu states the grid gives the menu bar; `becoming_key` adds those set only when its
// window becomes the key window (Undo and Redo names, what a grid never offers).
void UpdateGridMenus(ObjRef view, bool becoming_key);

// The grid goes: what it registered is withdrawn (failures there are dropped).
void GridKeyViewFreed(ObjRef view);

// Attaches the grid's methods for the document manager, the blackboard receiver and the key
// window's changes; forgets what they kept (tests).
void InstallGridKeyViewMethods();
void ResetGridKeyViews();

}  // namespace fontwindow
