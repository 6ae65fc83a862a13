// The framework views of the bitmap window: the pixel view (class BitmapView) that hands the
// mouse to the current bitmap tool, takes the keys (glyph switching while unlocked, tool keys
// while locked, the guides and outline switches), switches tools while modifier keys are held,
// answers the zoom messages the view tools send to the key view and the Edit menu's commands;
// the information bar (class BitmapInfoView) the tools report the pointer position to; and the
// keyboard-lock box (class BitmapLockView).
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/fixed.h"
#include "winapi/win_types.h"

namespace bitmaps {

class BitmapWindow;

ObjRef NewBitmapViewObject();
ObjRef NewBitmapInfoViewObject();
ObjRef NewBitmapLockViewObject();

// The tool the pixel view hands the mouse to (the Pencil until another is chosen).
ObjRef BitmapViewTool(ObjRef view);
// The view stops being the application's key view and drops its registrations.
void BitmapViewResignKey(ObjRef view);
// Forgets the view's tools and drag (its window is going).
void BitmapViewForget(ObjRef view);
// Starts or stops hearing of changes to the document's dictionaries and em ("DictChanged",
// "EmChanged" on its font blackboard), which draw the window again when they touch its glyphs.
void BitmapViewWatchDocument(ObjRef view, ObjRef manager, bool watch);
// Ctrl with the wheel: `steps` magnification levels about the client point, keeping the glyph
// point under it in place.
void BitmapViewWheelZoom(BitmapWindow& window, int steps, POINT client);
// Marks the magnification submenu's item of the scale (while a bitmap view is key).
void ShowMagnificationItem(Fixed scale);
// What the tools call while they drag: the view shows the working bitmap and paste in place
// of the character's own (null: the character's) and is drawn again now.
void BitmapViewRedraw(ObjRef view, ObjRef bits, ObjRef paste);

void InstallBitmapViewObjectMethods();

}  // namespace bitmaps
