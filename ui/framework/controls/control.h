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

#include "runtime/core/message_numbers.h"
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
// Buttons, scroll bars and list controls keep their standard window in a field of their own
// right after the control's fields (pointer-sized), and leave the handle field at 0.
inline constexpr int32_t kControlOwnWindowOffset = 118;

inline constexpr uint16_t kControlContinuous = 0x0001;
inline constexpr uint16_t kControlEnabled = 0x0002;
inline constexpr uint16_t kControlVertical = 0x8000;  // used by scroll bars

// The window handle field (what `MCtrlGetHandle` answers for the base class).
HWND ControlHandleField(ObjRef control);
void SetControlHandleField(ObjRef control, HWND hwnd);
HWND ControlOwnWindow(ObjRef control);
void SetControlOwnWindow(ObjRef control, HWND hwnd);

// The native window of the view's window (null without one), and a rectangle of the view in
// pixels of a parent window's client area (Y down): where a control's window goes.
HWND ControlParentWindow(ObjRef view);
// The parent window of a control that lives in a toolbar (`MToolbar`, `MSearchField`,
// `MLinkValue`): its superview's control window when the superview is a control with one,
// else the native window of the view's window; null without a superview.
HWND SuperviewControlWindow(ObjRef view);
RECT ControlDeviceRect(ObjRef view, HWND parent, const Rect& own);

// Common steps of the controls with a window of their own: the window follows the control's
// enabled flag; freeing runs the control's Free, then destroys the window.
void EnableControlWindow(ObjRef control, HWND hwnd);
// The window takes the size, or the position, of the control's device rectangle.
void ResizeControlWindow(ObjRef control, HWND hwnd);
void MoveControlWindow(ObjRef control, HWND hwnd);
void FreeControlAndWindow(ObjRef control, MessageArgs args, HWND hwnd);

// Runs the base class's own method of a message (`MControl`'s, or `MView`'s), for overrides
// that do more after it.
intptr_t ControlBaseMethod(MessageId message, ObjRef control, MessageArgs args);
intptr_t ViewBaseMethod(MessageId message, ObjRef view, MessageArgs args);
void RedrawControlWindow(HWND hwnd);

// The messages answered alike by the controls over a standard window; `WindowOf` finds the
// window or makes it (null while the control is in no window).
template <HWND (*WindowOf)(ObjRef)>
struct WindowedControlMethods {
  static intptr_t Draw(uint32_t self, MessageArgs) {
    RedrawControlWindow(WindowOf(self));
    return 0;
  }
  static intptr_t SizeTo(uint32_t self, MessageArgs a) {
    ControlBaseMethod(kMsgMViewSizeTo, self, a);
    ResizeControlWindow(self, WindowOf(self));
    return 0;
  }
  static intptr_t MoveTo(uint32_t self, MessageArgs a) {
    ViewBaseMethod(kMsgMViewMoveTo, self, a);
    MoveControlWindow(self, WindowOf(self));
    return 0;
  }
  static intptr_t SetEnabled(uint32_t self, MessageArgs a) {
    ControlBaseMethod(kMsgMCtrlSetEnabled, self, a);
    EnableControlWindow(self, WindowOf(self));
    return 0;
  }
  static intptr_t Free(uint32_t self, MessageArgs a) {
    FreeControlAndWindow(self, a, ControlOwnWindow(self));
    return 0;
  }
  // The copy starts without a window.
  static intptr_t Clone(uint32_t self, MessageArgs a) {
    const ObjRef copy = ObjRef(ControlBaseMethod(kMsgClone, self, a));
    SetControlOwnWindow(copy, nullptr);
    return copy;
  }
};

// Releases the targets of the view and of every control below it.
void ClearControlTargets(ObjRef view);

void InstallControlMethods();

}  // namespace ui::framework
