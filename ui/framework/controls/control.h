// Controls (`MControl`, class 46): views that carry a target and an action message, an
// enabled flag, a continuous flag and a value, and whose subclasses put a child window over
// their rectangle. A new control is enabled, has action 0 and no target; its own coordinates
// are those of its superview (the draw origin is the frame's lower-left corner).
//
// Instance layout after the view's (ui/framework/views/view.h), byte offsets:
//   100 action (i32)   104 target (object, retained)   108 flags (u16)
//   110 window handle (pointer-sized; 0 until a subclass makes its window)   size 118
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "runtime/numeric/rect.h"
#include "winapi/gdi_types.h"
#include "winapi/win_types.h"

namespace ui::framework {

inline constexpr int32_t kControlActionOffset = 100;
inline constexpr int32_t kControlTargetOffset = 104;
inline constexpr int32_t kControlFlagsOffset = 108;
inline constexpr int32_t kControlHandleOffset = 110;
inline constexpr int32_t kControlSize = 118;

inline constexpr uint16_t kControlContinuous = 0x0001;
inline constexpr uint16_t kControlEnabled = 0x0002;
inline constexpr uint16_t kControlVertical = 0x8000;  // used by scroll bars

// The window handle field (what `MCtrlGetHandle` answers for the base class).
HWND ControlHandleField(ObjRef control);
void SetControlHandleField(ObjRef control, HWND hwnd);

// The native window of the view's window (null without one), and a rectangle of the view in
// pixels of a parent window's client area (Y down): where a control's window goes.
HWND ControlParentWindow(ObjRef view);
RECT ControlDeviceRect(ObjRef view, HWND parent, const Rect& own);

// Common steps of the controls with a window of their own: the window follows the control's
// enabled flag; freeing runs the control's Free, then destroys the window.
void EnableControlWindow(ObjRef control, HWND hwnd);
void FreeControlAndWindow(ObjRef control, MessageArgs args, HWND hwnd);

// Releases the targets of the view and of every control below it.
void ClearControlTargets(ObjRef view);

void InstallControlMethods();

}  // namespace ui::framework
