// Buttons (`MButton`, class 49): a control over a "BUTTON" window made on first need: a push
// button, a check box, a radio button, a default push button or an image push button. The
// title and the check state live in the object and reach the window when it exists. Check
// boxes and radio buttons are made without the automatic styles: the check mark changes only
// through `MBtnSetState`, when a click reaches the control as a framework mouse-down.
//
// Instance layout after the control's (control.h): 118 window (pointer-sized)
// 126 title (MString, retained)   130 kind (i16)   132 state (u8)               size 133
#pragma once

#include <cstdint>

#include "runtime/core/object.h"
#include "winapi/win_types.h"

namespace ui::framework {

inline constexpr int32_t kButtonTitleOffset = 126;
inline constexpr int32_t kButtonKindOffset = 130;
inline constexpr int32_t kButtonStateOffset = 132;
inline constexpr int32_t kButtonSize = 133;

inline constexpr int16_t kPushButton = 0;
inline constexpr int16_t kCheckBox = 1;
inline constexpr int16_t kRadioButton = 2;
inline constexpr int16_t kDefaultPushButton = 3;
inline constexpr int16_t kImagePushButton = 4;

HWND ButtonWindow(ObjRef button);
// The control stored in the button window performs its action.
void MBtnPerformFromWindow(HWND window);

void InstallButtonMethods();

}  // namespace ui::framework
