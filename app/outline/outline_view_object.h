// The outline view as a view of the framework (class OutlineView, a QKView): it draws the
// outline window's picture onto the window's canvas, takes the mouse to the current tool
// (ToolBegin, ToolMoved and ToolEnd with the view's document manager, the track facts handed
// to the view's receiver), keeps the key-view registrations in step and answers the view's
// commands; while it is key the magnification menu (700) holds the levels of the list
// "OutlineMagnifyMenu" and the view menu's checks show its state. The window's state is reached through a pointer-sized field after the view's own.
#pragma once

#include "runtime/core/object.h"

class OutlineView;
class OutlineWindow;

// A new OutlineView for the window's state (count 1, no frame).
ObjRef NewOutlineViewObject(OutlineWindow* window);
// Forgets the window's state (the window is going).
void OutlineViewObjectDetach(ObjRef view);
OutlineWindow* OutlineViewObjectWindow(ObjRef view);
// Checks the magnification menu's item of the view's scale (none off the table).
void ShowMagnification(const OutlineView& view);
void InstallOutlineViewObjectMethods();
